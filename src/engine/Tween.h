#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"

namespace engine {

// A tween or a callback holds a weak reference to its target, so it never acts on a dead object.
using Life = std::weak_ptr<void>;

class Node;
class Timeline;
class TweenManager;

// One animation owned by a TweenManager. The references handed out by its To, Shake and
// CreateTimeline stay valid until the end of the current frame's Update at least: chain the
// setters right away and never keep the reference across frames. To reach a tween later, give it
// an id or a target and go through the manager's Kill / IsTweening.
//
// Settings are meant to be made before the tween's first step.
class Tween {
public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetId(std::string id);
    // Number of plays; -1 (or any negative) loops forever, each loop restarting from the values
    // captured when the tween first started. Inside a timeline an endless tween plays once.
    Tween& SetLoops(int loops);
    // Once the target's owner is gone the tween dies silently. An empty Life (no owner at all)
    // leaves the tween unbound.
    Tween& SetTarget(Life target);
    // Runs once the final value is set; never for killed or endless tweens.
    Tween& OnComplete(std::function<void()> callback);
    // A tween that is not pausable plays on while the game is paused (see SetPaused):
    // the panel that paused it, and what that panel opens.
    Tween& SetPausable(bool pausable);

    // Playing or still waiting to play, and its target alive.
    bool IsActive() const;
    // One loop, without the delay.
    float Duration() const;
    // Time played in the current loop, without the delay.
    float Elapsed() const;
    // Stops where it stands: no final value, no callback.
    void Kill();

protected:
    Tween();

    bool Alive() const;
    Ease GetEase() const { return m_ease; }

    virtual double LoopDuration() const = 0;
    // The first start after the delay: the place to read start values.
    virtual void Begin() {}
    // Shows the state at `time` into the current loop; `atEnd` asks for the exact final state.
    virtual void Apply(double time, bool atEnd) = 0;
    // Between two loops of this tween.
    virtual void RestartLoop() {}
    // Puts back the start values, for a parent timeline that restarts.
    virtual void RewindValues() {}
    virtual void KillChildren() {}
    virtual size_t ChildCount() const { return 0; }
    virtual Tween* Child(size_t) const { return nullptr; }

private:
    friend class TweenManager;
    friend class Timeline;

    enum class State : uint8_t { Playing, Finished, Killed };

    void Goto(double time);
    void Finish();
    void Rewind();
    void ResetRun();
    int EffectiveLoops() const;
    // Delay plus every loop: the room the tween takes in a timeline.
    double Span() const;

    std::string m_id;
    TweenManager* m_manager = nullptr;  // the one that adopted it
    std::function<void()> m_onComplete;
    Life m_target;
    const void* m_targetPointer = nullptr;
    Timeline* m_parent = nullptr;
    double m_clock = 0;        // time given by Update, delay included
    uint64_t m_bornFrame = 0;  // the frame it was made in: it makes no step in that frame
    double m_loopStart = 0;    // where the current loop began, delay excluded
    double m_position = 0;     // time into the current loop
    float m_delay = 0;
    int m_loops = 1;
    int m_loop = 0;
    Ease m_ease;
    State m_state = State::Playing;
    bool m_hasTarget = false;
    bool m_started = false;
    bool m_pausable = true;
};

// Tweens and callbacks laid out in time and played as one tween. A callback at time t runs in the
// frame in which the timeline reaches t; on each loop the nested tweens go back to the start
// values they captured the first time. The timeline itself plays linearly: its easing is unused.
class Timeline final : public Tween {
public:
    // Takes `tween` out of the independent tweens; it starts when the timeline reaches `time`.
    Timeline& Insert(float time, Tween& tween);
    Timeline& InsertCallback(float time, std::function<void()> callback);
    Timeline& Append(Tween& tween);
    Timeline& AppendInterval(float seconds);
    Timeline& AppendCallback(std::function<void()> callback);
    // At the start time of the last appended item.
    Timeline& Join(Tween& tween);

    // The Tween setters again, returning the timeline so a chain can go on appending.
    Timeline& SetDelay(float seconds) {
        Tween::SetDelay(seconds);
        return *this;
    }
    Timeline& SetId(std::string id) {
        Tween::SetId(std::move(id));
        return *this;
    }
    Timeline& SetLoops(int loops) {
        Tween::SetLoops(loops);
        return *this;
    }
    Timeline& SetTarget(Life target) {
        Tween::SetTarget(std::move(target));
        return *this;
    }
    Timeline& OnComplete(std::function<void()> callback) {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    Timeline& SetPausable(bool pausable) {
        Tween::SetPausable(pausable);
        return *this;
    }

private:
    friend class TweenManager;

    struct Item {
        double time = 0;
        std::unique_ptr<Tween> tween;    // or
        std::function<void()> callback;  // or neither, for an interval's end
        bool fired = false;
    };

    Timeline() = default;

    double LoopDuration() const override;
    void Apply(double time, bool atEnd) override;
    void RestartLoop() override;
    void RewindValues() override;
    void KillChildren() override;
    size_t ChildCount() const override { return m_items.size() + m_added.size(); }
    Tween* Child(size_t i) const override;

    Timeline& InsertAt(double time, Tween& tween);
    Timeline& InsertCallbackAt(double time, std::function<void()> callback);
    void Add(Item item);
    void MergeAdded();

    std::vector<Item> m_items;  // by time; equal times keep their order of insertion
    std::vector<Item> m_added;  // added while stepping, merged after the step
    double m_lastAppend = 0;
    bool m_stepping = false;
};

// The manager that owns and drives the tweens of one scene. Update runs once per frame, after the
// game's per-frame updates and before the timed sequences resume, so that a sequence waiting on a
// tween's completion goes on in the frame the tween ends. A tween created during a frame, by game
// code or by a callback inside Update, makes its first step in the next Update, so a 0.2 s tween
// started in frame N lands in frame N + 12 at 60 fps.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager of the scene a node is in. A node in no scene gets one that nothing steps: its
    // tweens never play, as nothing of it is drawn either.
    static TweenManager& Of(const Node& node);

    // Kills everything and sets the easing of tweens that are not given one.
    void Init(Ease defaultEase = Ease::OutQuad);

    // T is float, Vec2, Vec3 or Color. The start value is read through `getter` when the tween
    // starts (after its delay, or when its timeline first reaches it), not here.
    template <typename T>
    Tween& To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration);

    // Shakes a position around where it is when the shake starts: about vibrato x duration
    // random hops, each turned by up to `randomness` degrees away from straight back, each offset
    // within `strength` per axis (fading to nothing with fadeOut), landing exactly on the start.
    Tween& Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration,
                 Vec3 strength, int vibrato = 10, float randomness = 90, bool fadeOut = true);
    // Shakes draw from this generator only, so they never change what the game deals.
    void SeedRandom(uint32_t seed);

    Timeline& CreateTimeline();

    void Update(float dt);
    // While paused, Update steps only the tweens that are not pausable; the others stand where
    // they are, as game time does, and do not count as active. Init and KillAll end a pause.
    void SetPaused(bool paused);
    bool Paused() const;
    // Marks the start of a frame. Tweens made from here on, until the next BeginFrame, make their
    // first step in the next frame's Update. Without it, each Update counts as a frame.
    void BeginFrame();

    // Kill where they stand, nested tweens included; return how many were stopped.
    int Kill(std::string_view id);
    int Kill(const char* id) { return Kill(std::string_view(id)); }
    // Matches the pointer the target's Life holds.
    int Kill(const void* target);
    void KillAll();

    // Independent tweens and timelines still to finish, those waiting for their first step
    // included (while paused, only those that play on): while this is not 0 the window must keep
    // drawing.
    int ActiveCount() const;
    bool IsTweening(std::string_view id) const;

private:
    friend class Timeline;

    Tween& Adopt(std::unique_ptr<Tween> tween);
    // Takes an independent tween away from the manager; null when it is not one.
    std::unique_ptr<Tween> Release(Tween& tween);
    static bool HasId(const Tween& tween, const void* id);
    static bool HasTarget(const Tween& tween, const void* target);
    int KillEvery(bool (*match)(const Tween&, const void*), const void* key);
    static int KillMatching(Tween& tween, bool (*match)(const Tween&, const void*),
                            const void* key);
    static bool AnyMatching(const Tween& tween, bool (*match)(const Tween&, const void*),
                            const void* key);

    struct State;
    std::unique_ptr<State> m_State;
};

}  // namespace engine
