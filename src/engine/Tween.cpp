/*
 * Turns elapsed time into values passed to setter functions. A new tween waits in a pending list,
 * joins the active list in a later Update, and is then driven by Goto, which deals with delay,
 * loops and completion and leaves the values to the virtual Begin, Apply and RewindValues. A
 * timeline is itself a tween whose Apply calls Goto on its children, with time counted from their
 * own slots, so nesting follows the same path. Getters, setters and callbacks may kill, create or
 * nest tweens in the middle of a step. For that reason state is checked again after such calls,
 * list slots are emptied rather than erased during a walk, and Update frees ended tweens only
 * after stepping.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

namespace {

// Frame times add up with rounding error; within this a moment counts as reached, so twelve
// 1/60 s frames complete a 0.2 s tween.
constexpr double kEpsilon = 1e-6;
constexpr float kDegrees = 3.14159265358979f / 180.f;

// PCG32: tiny and the same on every platform, unlike the standard distributions.
class ShakeRandom {
public:
    // Restarts from zero, so a given seed yields the same sequence whatever was drawn before. The
    // second step multiplies the seed through the state before a number is handed out.
    void Seed(uint32_t seed) {
        m_state = 0;
        Next();
        m_state += 0x853c49e6748fea9bULL + seed;
        Next();
    }
    // The output comes from the state before the step. The arithmetic relies on unsigned
    // wrap-around at 64 bits, and the top five bits of the old state choose a rotation from 0 to
    // 31.
    uint32_t Next() {
        const uint64_t old = m_state;
        m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
        const auto xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<uint32_t>(old >> 59u);
        // With rot 0 the left shift would be 32, undefined for a 32-bit value; the mask makes it
        // 0, and the two equal halves give the number unchanged.
        return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
    }
    // In [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) * (1.f / 16777216.f); }
    float Range(float low, float high) { return low + (high - low) * Unit(); }

private:
    uint64_t m_state = 0;
};

}  // namespace

// Each independent tween is owned by one of these lists; nesting moves the ownership to a
// timeline's item. Slots in `active` and `pending` may be null until Update compacts them, so
// walks over them test for null.
struct TweenManager::State {
    std::vector<std::unique_ptr<Tween>> active;   // in order of creation
    std::vector<std::unique_ptr<Tween>> pending;  // not stepped yet
    std::vector<std::unique_ptr<Tween>> dying;    // freed last, as their captures may call back
    Ease defaultEase = Ease::OutQuad;
    // Set for the whole of Update, freeing included: a nested Update returns at once, and Init
    // marks tweens killed instead of emptying lists that are being walked.
    bool updating = false;
    bool paused = false;
    uint64_t frame = 0;
    // Set by BeginFrame and cleared by Update, so a frame announced by BeginFrame is not counted a
    // second time.
    bool frameBegun = false;
    ShakeRandom random;

    // The fixed seed makes shakes repeat from run to run until SeedRandom is called.
    State() { random.Seed(0x7e4f01du); }
};

namespace {

// Compares ownership, not expiry: a Life whose object has died still differs from one that had no
// owner. expired() is true for both, and would leave a tween bound to a dead target running
// unbound.
bool IsEmpty(const Life& life) {
    const Life none;
    return !life.owner_before(none) && !none.owner_before(life);
}

// Moves a value from what the getter returns at the first start to a fixed end. Nothing is read or
// written before Begin, so several such tweens on one value can be queued in a timeline and each
// picks up where the previous one ended.
template <typename T>
class ValueTween final : public Tween {
public:
    // The start is set to the end value first, so without a getter the tween just holds the end
    // value for its duration.
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : m_getter(std::move(getter)),
          m_setter(std::move(setter)),
          m_start(end),
          m_end(end),
          m_duration(std::max(0.f, duration)) {}

private:
    double LoopDuration() const override { return m_duration; }

    // Captured once for the tween's whole life. When a timeline loops, Begin runs again, but the
    // start stays the one first read.
    void Begin() override {
        if (m_captured) return;
        m_captured = true;
        if (m_getter) m_start = m_getter();
    }

    // The end value is set as given, free of rounding from Lerp or the easing. A zero-length tween
    // comes in with `atEnd` true, so the division below is not reached with a zero duration.
    void Apply(double time, bool atEnd) override {
        if (atEnd) {
            Set(m_end);
            return;
        }
        const auto t = static_cast<float>(time / m_duration);
        Set(Lerp(m_start, m_end, Evaluate(GetEase(), t)));
    }

    void RewindValues() override { Set(m_start); }

    // The target is tested again right before the write, because the getter in Begin may have
    // released it since Goto looked, and a rewind arrives without passing through Goto.
    void Set(T value) {
        if (!Alive()) {
            Kill();
            return;
        }
        if (m_setter) m_setter(value);
    }

    std::function<T()> m_getter;
    std::function<void(T)> m_setter;
    T m_start;
    T m_end;
    double m_duration;
    bool m_captured = false;
};

// Shakes around a start position along a path of offsets drawn entirely in the constructor.
// Stepping draws no random numbers, so frame rate does not alter the path; the order in which
// shakes are created does.
class ShakeTween final : public Tween {
public:
    ShakeTween(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration,
               Vec3 strength, int vibrato, float randomness, bool fadeOut, ShakeRandom& random)
        : m_getter(std::move(getter)),
          m_setter(std::move(setter)),
          m_duration(std::max(0.f, duration)) {
        // Vibrato 10 over 0.5 s gives 5 hops. At least two are needed: one out and one back, which
        // also keeps the fade's divisor `hops - 1` above zero.
        const int hops = std::max(2, static_cast<int>(std::lround(vibrato * m_duration)));
        randomness = std::clamp(randomness, 0.f, 180.f) * kDegrees;
        // A flat strength keeps the shake in its plane instead of wasting hops on a dead axis.
        const bool flat = strength.z == 0.f;
        Vec3 direction = flat ? Planar(random.Range(0.f, 360.f * kDegrees)) : Sphere(random);
        m_offsets.reserve(static_cast<size_t>(hops));
        for (int i = 0; i < hops - 1; ++i) {
            // The first hop takes the starting direction as drawn; later ones turn away from the
            // hop before.
            if (i > 0) {
                const float turn = random.Range(-randomness, randomness);
                direction = flat ? Turn(direction, {0, 0, 1}, turn)
                                 : Turn(direction, Perpendicular(direction, random), turn);
            }
            // With 5 hops the four moving ones are scaled by 1, 0.75, 0.5 and 0.25, and the fifth
            // is the zero offset added after the loop.
            const float fade = fadeOut ? 1.f - static_cast<float>(i) / (hops - 1) : 1.f;
            // A unit vector's component can round to slightly above 1; the clamp keeps the offset
            // within `strength`.
            m_offsets.push_back({Clamp1(direction.x) * strength.x * fade,
                                 Clamp1(direction.y) * strength.y * fade,
                                 Clamp1(direction.z) * strength.z * fade});
        }
        m_offsets.push_back({});
    }

private:
    static float Clamp1(float v) { return std::clamp(v, -1.f, 1.f); }
    static Vec3 Planar(float angle) { return {std::cos(angle), std::sin(angle), 0}; }
    static Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // A zero vector becomes the x axis, avoiding a division by zero.
    static Vec3 Normalized(Vec3 v) {
        const float m = v.Magnitude();
        return m > 0 ? v * (1.f / m) : Vec3{1, 0, 0};
    }
    // A uniform height and a uniform angle around the axis give directions spread evenly over the
    // sphere. The max keeps rounding from passing a negative number to the root.
    static Vec3 Sphere(ShakeRandom& random) {
        const float z = random.Range(-1.f, 1.f);
        const float r = std::sqrt(std::max(0.f, 1.f - z * z));
        const Vec3 planar = Planar(random.Range(0.f, 360.f * kDegrees));
        return {planar.x * r, planar.y * r, z};
    }
    // The cross product with any vector not parallel to `v` is perpendicular to `v`. Nearly
    // parallel draws give an axis too short to normalize well and are drawn again, up to four
    // times; then a fixed axis that is not close to `v` is used.
    static Vec3 Perpendicular(Vec3 v, ShakeRandom& random) {
        for (int i = 0; i < 4; ++i) {
            const Vec3 axis = Cross(v, Sphere(random));
            if (axis.SqrMagnitude() > 1e-4f) return Normalized(axis);
        }
        return Normalized(Cross(v, std::abs(v.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0}));
    }
    // The reverse of `direction`, turned by `angle` about `axis` (perpendicular to it).
    static Vec3 Turn(Vec3 direction, Vec3 axis, float angle) {
        const Vec3 back = direction * -1.f;
        // Since the axis is perpendicular to `back`, the rotation needs only these two terms. For
        // direction (1, 0, 0), axis z and 90 degrees, `back` is (-1, 0, 0) and the result (0, -1,
        // 0). Normalizing stops rounding errors from building up over many hops.
        return Normalized(back * std::cos(angle) + Cross(axis, back) * std::sin(angle));
    }

    double LoopDuration() const override { return m_duration; }

    void Begin() override {
        if (m_captured) return;
        m_captured = true;
        if (m_getter) m_start = m_getter();
    }

    // The easing applies to each hop, not to the shake as a whole. With 0.5 s and 5 offsets a hop
    // lasts 0.1 s, so time 0.25 is index 2, halfway from offset 1 to offset 2. Values are set
    // relative to the captured start, so other changes to the position during the shake are
    // overwritten.
    void Apply(double time, bool atEnd) override {
        if (atEnd) {
            Set(m_start);
            return;
        }
        const auto count = static_cast<double>(m_offsets.size());
        const double hop = m_duration / count;
        // The division may round up to the number of offsets just before the end; the min keeps
        // the index inside the vector.
        const auto index = std::min(static_cast<size_t>(time / hop), m_offsets.size() - 1);
        const auto t = static_cast<float>(std::clamp((time - hop * index) / hop, 0.0, 1.0));
        const Vec3 from = index == 0 ? Vec3{} : m_offsets[index - 1];
        Set(m_start + Lerp(from, m_offsets[index], Evaluate(GetEase(), t)));
    }

    void RewindValues() override { Set(m_start); }

    void Set(Vec3 value) {
        if (!Alive()) {
            Kill();
            return;
        }
        if (m_setter) m_setter(value);
    }

    std::function<Vec3()> m_getter;
    std::function<void(Vec3)> m_setter;
    std::vector<Vec3> m_offsets;  // where each hop goes, from the start; the last is zero
    Vec3 m_start;
    double m_duration;
    bool m_captured = false;
};

}  // namespace

// ---- Tween

// The manager gives the default easing as it adopts the tween.
Tween::Tween() = default;

Tween& Tween::SetEase(Ease ease) {
    m_ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    m_delay = std::max(0.f, seconds);
    return *this;
}

Tween& Tween::SetId(std::string id) {
    m_id = std::move(id);
    return *this;
}

// Zero is raised to one play, and any negative count is stored as -1.
Tween& Tween::SetLoops(int loops) {
    m_loops = loops < 0 ? -1 : std::max(1, loops);
    return *this;
}

Tween& Tween::SetPausable(bool pausable) {
    m_pausable = pausable;
    return *this;
}

// The raw pointer must be read before `target` is moved away. It serves only as a key for Kill by
// target and is not dereferenced.
Tween& Tween::SetTarget(Life target) {
    m_hasTarget = !IsEmpty(target);
    m_targetPointer = target.lock().get();
    m_target = std::move(target);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    m_onComplete = std::move(callback);
    return *this;
}

bool Tween::IsActive() const {
    return m_state == State::Playing && Alive();
}

float Tween::Duration() const {
    return static_cast<float>(LoopDuration());
}

float Tween::Elapsed() const {
    return static_cast<float>(m_position);
}

// Only marks the tween and its children; the memory stays with its owner. That makes it usable
// from inside the tween's own setter or callback. A finished tween stays finished.
void Tween::Kill() {
    if (m_state != State::Playing) return;
    m_state = State::Killed;
    KillChildren();
}

bool Tween::Alive() const {
    return !m_hasTarget || !m_target.expired();
}

// An endless child counts as one play; otherwise its timeline would have no end. Independent
// tweens keep the -1, which Goto reads as forever.
int Tween::EffectiveLoops() const {
    return m_parent && m_loops < 0 ? 1 : m_loops;
}

// A delay of 0.5 s and three loops of 1 s take 3.5 s.
double Tween::Span() const {
    const int loops = std::max(1, EffectiveLoops());
    return m_delay + LoopDuration() * loops;
}

void Tween::Goto(double time) {
    if (m_state != State::Playing) return;
    if (!Alive()) {
        Kill();
        return;
    }
    if (!m_started) {
        if (time < m_delay - kEpsilon) return;
        m_started = true;
        Begin();
        // Begin runs the getter, which may have killed this tween.
        if (m_state != State::Playing) return;
    }
    const double length = LoopDuration();
    const int loops = EffectiveLoops();
    const double played = std::max(0.0, time - m_delay);
    for (;;) {
        const double local = played - m_loopStart;
        if (local < length - kEpsilon) {
            // Just past a boundary counts as on it, so a loop or a delayed start shows the exact
            // start value.
            m_position = local < kEpsilon ? 0.0 : local;
            Apply(m_position, false);
            return;
        }
        m_position = length;
        Apply(length, true);
        if (m_state != State::Playing) return;
        // A zero-length tween would otherwise spin through its loops forever.
        if (loops >= 0 && (m_loop + 1 >= loops || length <= kEpsilon)) {
            Finish();
            return;
        }
        ++m_loop;
        // Advancing by the length, not to the current time, carries any overshoot into the next
        // loop.
        m_loopStart += length;
        RestartLoop();
        // An endless zero-length tween leaves here, after one loop per step.
        if (m_state != State::Playing || length <= kEpsilon) return;
    }
}

// The state changes before the callback runs, so inside it this tween no longer counts as active
// and a Kill does nothing to it.
void Tween::Finish() {
    m_state = State::Finished;
    if (!m_onComplete || !Alive()) return;
    // Moved out for the call so the callback may replace itself; put back for a timeline's next
    // loop.
    std::function<void()> callback;
    callback.swap(m_onComplete);
    callback();
    if (!m_onComplete) m_onComplete.swap(callback);
}

// Revives a finished tween but not a killed one, so a child stopped by Kill stays stopped in its
// timeline's later loops. Values are put back only if the tween had started, as before that no
// start value has been read.
void Tween::Rewind() {
    if (m_state == State::Killed) return;
    if (m_started) {
        RewindValues();
        if (m_state == State::Killed) return;
    }
    ResetRun();
}

void Tween::ResetRun() {
    m_state = State::Playing;
    m_started = false;
    m_clock = 0;
    m_loopStart = 0;
    m_position = 0;
    m_loop = 0;
}

// ---- Timeline

Timeline& Timeline::Insert(float time, Tween& tween) {
    return InsertAt(time, tween);
}

// Takes ownership from the manager. A tween that is already nested, or that the manager does not
// hold, is left alone and the timeline is unchanged.
Timeline& Timeline::InsertAt(double time, Tween& tween) {
    if (tween.m_parent) return *this;
    // Refuses the timeline itself and its ancestors, which would otherwise end up owning
    // themselves.
    for (const Tween* t = this; t; t = t->m_parent)
        if (t == &tween) return *this;
    std::unique_ptr<Tween> owned = tween.m_manager ? tween.m_manager->Release(tween) : nullptr;
    if (!owned) return *this;
    // Progress made as an independent tween is dropped, so it plays from its beginning here. A
    // killed one stays killed, though it still takes up its time.
    if (owned->m_state != State::Killed) owned->ResetRun();
    owned->m_parent = this;
    Item item;
    item.time = std::max(0.0, time);
    item.tween = std::move(owned);
    Add(std::move(item));
    return *this;
}

Timeline& Timeline::InsertCallback(float time, std::function<void()> callback) {
    return InsertCallbackAt(time, std::move(callback));
}

Timeline& Timeline::InsertCallbackAt(double time, std::function<void()> callback) {
    Item item;
    item.time = std::max(0.0, time);
    item.callback = std::move(callback);
    Add(std::move(item));
    return *this;
}

// The end is the latest end among all items, not that of the last one appended: after a 0.5 s
// tween inserted at 1, the next Append starts at 1.5.
Timeline& Timeline::Append(Tween& tween) {
    const double end = LoopDuration();
    m_lastAppend = end;
    return InsertAt(end, tween);
}

// An item with neither tween nor callback does nothing when played, but its time pushes the end
// back. A Join after it starts together with the interval, not after it.
Timeline& Timeline::AppendInterval(float seconds) {
    const double end = LoopDuration();
    m_lastAppend = end;
    Item item;
    item.time = end + std::max(0.f, seconds);
    Add(std::move(item));
    return *this;
}

Timeline& Timeline::AppendCallback(std::function<void()> callback) {
    const double end = LoopDuration();
    m_lastAppend = end;
    return InsertCallbackAt(end, std::move(callback));
}

// Insert does not move this start time, and before any append it is 0.
Timeline& Timeline::Join(Tween& tween) {
    return InsertAt(m_lastAppend, tween);
}

// upper_bound places an item after those of equal time. During a step, inserting into `m_items`
// could move its storage while Apply holds a reference into it, hence the second list.
void Timeline::Add(Item item) {
    std::vector<Item>& into = m_stepping ? m_added : m_items;
    const auto at = std::upper_bound(into.begin(), into.end(), item.time,
                                     [](double time, const Item& i) { return time < i.time; });
    into.insert(at, std::move(item));
}

// An item merged at a time already passed is caught up in the next step: its callback fires then,
// or its tween jumps to where it should be.
void Timeline::MergeAdded() {
    for (Item& item : m_added) {
        const auto at = std::upper_bound(m_items.begin(), m_items.end(), item.time,
                                         [](double time, const Item& i) { return time < i.time; });
        m_items.insert(at, std::move(item));
    }
    m_added.clear();
}

// Computed afresh on each call, additions waiting in `m_added` included, so several appends made
// from one callback follow each other.
double Timeline::LoopDuration() const {
    double end = 0;
    for (const auto* items : {&m_items, &m_added})
        for (const Item& item : *items)
            end = std::max(end, item.time + (item.tween ? item.tween->Span() : 0.0));
    return end;
}

// Indexes run through `m_items`, then `m_added`. Callbacks and intervals yield null, which callers
// must test.
Tween* Timeline::Child(size_t i) const {
    return i < m_items.size() ? m_items[i].tween.get() : m_added[i - m_items.size()].tween.get();
}

// Passes each item that has been reached the time since its slot: at 1.2, a tween placed at 1 gets
// 0.2. Items are sorted, so the first one not reached ends the walk. With `atEnd` the walk covers
// the whole list, so rounding cannot leave a late item out.
void Timeline::Apply(double time, bool atEnd) {
    if (!Alive()) {
        Kill();
        return;
    }
    m_stepping = true;
    // m_items does not change while stepping: additions wait in m_added.
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (!atEnd && time < item.time - kEpsilon) break;
        if (item.tween) {
            item.tween->Goto(time - item.time);
        } else if (item.callback && !item.fired) {
            // Marked before the call, so the callback fires once per loop.
            item.fired = true;
            // An earlier item in this same walk may have released the target.
            if (!Alive()) {
                Kill();
                break;
            }
            item.callback();
        }
        // A callback or a child's setter may have killed this timeline.
        if (m_state != State::Playing) break;
    }
    m_stepping = false;
    if (!m_added.empty()) MergeAdded();
}

// If x goes 0 to 1 and then 1 to 2, the second tween puts back 1 and the first then 0.
void Timeline::RestartLoop() {
    // Latest first, so a value several tweens animate ends on the earliest one's start.
    for (size_t i = m_items.size(); i-- > 0;) {
        Item& item = m_items[i];
        item.fired = false;
        if (item.tween) item.tween->Rewind();
        if (m_state != State::Playing) return;
    }
}

void Timeline::RewindValues() {
    RestartLoop();
}

// Includes additions not merged yet, so a tween added in the step that kills the timeline does not
// survive it.
void Timeline::KillChildren() {
    for (const auto* items : {&m_items, &m_added})
        for (const Item& item : *items)
            if (item.tween) item.tween->Kill();
}

// ---- TweenManager

TweenManager::TweenManager() : m_State(std::make_unique<State>()) {}

// The local lists are destroyed when this body ends, while `m_State` still exists, as members are
// destroyed only after it.
TweenManager::~TweenManager() {
    // Freed outside the lists, so that a capture's destructor that calls back in finds the
    // manager whole and empty.
    auto active = std::move(m_State->active);
    auto pending = std::move(m_State->pending);
    auto dying = std::move(m_State->dying);
    m_State->active.clear();
    m_State->pending.clear();
    m_State->dying.clear();
    for (auto* list : {&active, &pending})
        for (auto& t : *list)
            if (t) t->Kill();
}

TweenManager& TweenManager::Of(const Node& node) {
    if (Scene* scene = node.GetScene()) return scene->Tweens();
    // Never stepped and never destroyed: captures freed at exit must not find it gone.
    static TweenManager* const detached = new TweenManager();
    return *detached;
}

void TweenManager::Init(Ease defaultEase) {
    State& m = *m_State;
    m.defaultEase = defaultEase;
    m.paused = false;
    // Update is walking the lists, so tweens are only marked here and its sweep frees them.
    if (m.updating) {
        KillAll();
        return;
    }
    // Freed outside the lists, in case a capture's destructor calls back in.
    std::vector<std::unique_ptr<Tween>> active = std::move(m.active);
    std::vector<std::unique_ptr<Tween>> pending = std::move(m.pending);
    m.active.clear();
    m.pending.clear();
    for (auto& t : active)
        if (t) t->Kill();
    for (auto& t : pending)
        if (t) t->Kill();
}

template <typename T>
Tween& TweenManager::To(std::function<T()> getter, std::function<void(T)> setter, T endValue,
                        float duration) {
    return Adopt(
        std::make_unique<ValueTween<T>>(std::move(getter), std::move(setter), endValue, duration));
}

// The template's body is in this source file, so each supported type needs an instantiation here;
// a new type needs another one.
template Tween& TweenManager::To<float>(std::function<float()>, std::function<void(float)>, float,
                                        float);
template Tween& TweenManager::To<Vec2>(std::function<Vec2()>, std::function<void(Vec2)>, Vec2,
                                       float);
template Tween& TweenManager::To<Vec3>(std::function<Vec3()>, std::function<void(Vec3)>, Vec3,
                                       float);
template Tween& TweenManager::To<Color>(std::function<Color()>, std::function<void(Color)>, Color,
                                        float);

// The generator is used only during construction; the tween keeps no reference to it.
Tween& TweenManager::Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                           float duration, Vec3 strength, int vibrato, float randomness,
                           bool fadeOut) {
    return Adopt(std::make_unique<ShakeTween>(std::move(getter), std::move(setter), duration,
                                              strength, vibrato, randomness, fadeOut,
                                              m_State->random));
}

void TweenManager::SeedRandom(uint32_t seed) {
    m_State->random.Seed(seed);
}

Timeline& TweenManager::CreateTimeline() {
    // The constructor is private, out of make_unique's reach, but open to this friend class.
    auto timeline = std::unique_ptr<Timeline>(new Timeline());
    Timeline& result = *timeline;
    Adopt(std::move(timeline));
    return result;
}

// Overwrites the easing, so it must run before the caller's SetEase. The object stays in place as
// its pointer moves between lists, which keeps the returned reference good.
Tween& TweenManager::Adopt(std::unique_ptr<Tween> tween) {
    Tween& result = *tween;
    tween->m_manager = this;
    tween->m_ease = m_State->defaultEase;
    tween->m_bornFrame = m_State->frame;
    m_State->pending.push_back(std::move(tween));
    return result;
}

// Searches from the back, pending list first, so a tween just made is found at once.
std::unique_ptr<Tween> TweenManager::Release(Tween& tween) {
    State& m = *m_State;
    // Slots are emptied rather than erased, as Update may be walking the list; Update compacts.
    for (auto* list : {&m.pending, &m.active})
        for (size_t i = list->size(); i-- > 0;)
            if ((*list)[i].get() == &tween) return std::move((*list)[i]);
    return nullptr;
}

void TweenManager::BeginFrame() {
    State& m = *m_State;
    ++m.frame;
    m.frameBegun = true;
}

// Admits waiting tweens, steps the active ones, then sweeps out those that ended. With BeginFrame,
// a tween made in frame 5 is held back by that frame's Update, as 5 < 5 is false, and joins in
// frame 6.
void TweenManager::Update(float dt) {
    State& m = *m_State;
    if (m.updating) return;
    m.updating = true;
    if (!m.frameBegun) ++m.frame;
    m.frameBegun = false;
    // Tweens made in an earlier frame join in creation order; this frame's wait for the next.
    size_t waiting = 0;
    for (auto& t : m.pending) {
        if (!t) continue;
        if (t->m_bornFrame < m.frame)
            m.active.push_back(std::move(t));
        else
            m.pending[waiting++] = std::move(t);
    }
    m.pending.resize(waiting);
    // A zero or negative dt still steps with 0, so new tweens start and zero-length ones finish.
    const double step = dt > 0 ? dt : 0.0;
    // New tweens go to `pending`, so this walk never sees the list grow.
    for (size_t i = 0; i < m.active.size(); ++i) {
        Tween* t = m.active[i].get();
        // Only the top level is tested for pausing: nested tweens follow their timeline, whatever
        // their own setting.
        if (!t || t->m_state != Tween::State::Playing || (m.paused && t->m_pausable)) continue;
        // Each tween has its own clock, so a paused one resumes exactly where it stood.
        t->m_clock += step;
        t->Goto(t->m_clock);
    }
    // Packs the survivors towards the front in order. `kept` does not pass the slot being read, so
    // no unread tween is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < m.active.size(); ++i) {
        std::unique_ptr<Tween>& t = m.active[i];
        if (!t) continue;
        if (t->m_state != Tween::State::Playing)
            m.dying.push_back(std::move(t));
        else
            m.active[kept++] = std::move(t);
    }
    m.active.resize(kept);
    // Freeing may make or kill tweens (a capture's destructor can call back in), so go round
    // until nothing is left to free.
    for (;;) {
        // Destroying captures may add to `pending`, which is not being walked at this moment. A
        // tween in `active` killed from here stays marked until the next Update sweeps it.
        m.dying.clear();
        for (std::unique_ptr<Tween>& t : m.pending)
            if (t && t->m_state != Tween::State::Playing) m.dying.push_back(std::move(t));
        std::erase(m.pending, nullptr);
        if (m.dying.empty()) break;
    }
    m.updating = false;
}

bool TweenManager::AnyMatching(const Tween& tween, bool (*match)(const Tween&, const void*),
                               const void* key) {
    if (!tween.IsActive()) return false;
    if (match(tween, key)) return true;
    for (size_t i = 0; i < tween.ChildCount(); ++i)
        if (const Tween* child = tween.Child(i); child && AnyMatching(*child, match, key))
            return true;
    return false;
}

// A match ends the descent: a matching timeline counts as one, however many tweens it holds.
// Otherwise its children are searched and the timeline itself plays on.
int TweenManager::KillMatching(Tween& tween, bool (*match)(const Tween&, const void*),
                               const void* key) {
    if (!tween.IsActive()) return 0;
    if (match(tween, key)) {
        tween.Kill();
        return 1;
    }
    int count = 0;
    for (size_t i = 0; i < tween.ChildCount(); ++i)
        if (Tween* child = tween.Child(i)) count += KillMatching(*child, match, key);
    return count;
}

// The key travels as an untyped pointer, here to a string_view, so ids and targets share the same
// search functions.
bool TweenManager::HasId(const Tween& tween, const void* id) {
    return tween.m_id == *static_cast<const std::string_view*>(id);
}

bool TweenManager::HasTarget(const Tween& tween, const void* target) {
    return tween.m_hasTarget && tween.m_targetPointer == target;
}

int TweenManager::KillEvery(bool (*match)(const Tween&, const void*), const void* key) {
    State& m = *m_State;
    int count = 0;
    for (auto* list : {&m.active, &m.pending})
        for (size_t i = 0; i < list->size(); ++i)
            if (Tween* t = (*list)[i].get()) count += KillMatching(*t, match, key);
    return count;
}

int TweenManager::Kill(std::string_view id) {
    return KillEvery(HasId, &id);
}

// Null is refused, as it is also what a tween bound to an already expired target has stored.
int TweenManager::Kill(const void* target) {
    return target ? KillEvery(HasTarget, target) : 0;
}

// Only marks tweens as killed; they remain in the lists until Update or Init frees them.
void TweenManager::KillAll() {
    State& m = *m_State;
    m.paused = false;
    for (auto* list : {&m.active, &m.pending})
        for (size_t i = 0; i < list->size(); ++i)
            if (Tween* t = (*list)[i].get()) t->Kill();
}

int TweenManager::ActiveCount() const {
    State& m = *m_State;
    int count = 0;
    for (auto* list : {&m.active, &m.pending})
        for (const auto& t : *list)
            if (t && t->IsActive() && !(m.paused && t->m_pausable)) ++count;
    return count;
}

void TweenManager::SetPaused(bool paused) {
    m_State->paused = paused;
}

bool TweenManager::Paused() const {
    return m_State->paused;
}

// Looks inside timelines too, and unlike ActiveCount still finds tweens held by a pause.
bool TweenManager::IsTweening(std::string_view id) const {
    State& m = *m_State;
    for (auto* list : {&m.active, &m.pending})
        for (const auto& t : *list)
            if (t && AnyMatching(*t, HasId, &id)) return true;
    return false;
}

}  // namespace engine
