/*
 * Stores the rectangle's anchored position in one of two slots and puts it back on request. The
 * rectangle has to be set first, by the scene or OnValidate.
 */
#include "screens/GUIMovementItem.h"

#include "engine/Node.h"
#include "engine/RectTransform.h"

void GUIMovementItem::OnValidate() {
    if (!m_RectTransform) m_RectTransform = GetNode().GetComponent<engine::RectTransform>();
}

void GUIMovementItem::SetOriginalAnchorFromCurrentAnchor() {
    m_OriginalAnchorPosition = m_RectTransform->anchoredPosition;
}

void GUIMovementItem::ApplyOriginalAnchorFromCurrentAnchor() {
    // Despite the name, this writes the stored position to the rectangle.
    m_RectTransform->anchoredPosition = m_OriginalAnchorPosition;
}

void GUIMovementItem::SetTargetAnchorFromCurrentAnchor() {
    m_TargetAnchorPosition = m_RectTransform->anchoredPosition;
}

void GUIMovementItem::ApplyTargetAnchorFromCurrentAnchor() {
    m_RectTransform->anchoredPosition = m_TargetAnchorPosition;
}
