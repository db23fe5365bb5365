/*
 * Passes the animation's end event to m_Manager, which must be set.
 */
#include "screens/GUIGameOverEvent.h"

#include "screens/GUIGameOver.h"

void GUIGameOverEvent::OnHided() {
    m_Manager->OnHided();
}
