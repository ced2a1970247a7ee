#pragma once
// AutoplayBot: plays the level headless as a person would, through the pointer alone. It looks at
// the scene (AutoplayView) to aim, never calls the game's operations, and says in the log what it
// does. One attempt: tap off the UI to start; drag parts from the stacks onto free tiles beside
// the core or beside placed parts, keeping within the budget when it can; press the fight button
// when a press on it does something; wait for the outcome and tap to restart through the level's
// own restart. Once the camera has arrived and the vehicle can be driven, the bot drives it until
// the fight's outcome: short drags of a few dead-zone steps, mostly right at the opponent, now
// and then back. While the fight button is bound to nothing (a level without a fight), or
// the fight has no opponent to end it, the attempt ends once the bot has built (and driven), and
// the bot has the engine reload the level, as a player would leave and come back. An attempt that runs past kAttemptSeconds of game time ends the same way.
//
// The bot draws its choices from a random source of its own, seeded from the run's seed, so that
// it never shifts the draws of the game's source: the same seed gives the same run.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "app/autoplay_view.hpp"
#include "platform/scene/ref.hpp"

namespace gb {

class Engine;
class Log;

class AutoplayBot {
public:
    // Long enough for a whole fight; a bot stuck in an attempt gives up after this.
    static constexpr double kAttemptSeconds = 180;

    // Installs itself as a scene setup of `engine`: call before the first scene loads.
    AutoplayBot(Engine& engine, uint64_t seed, int attempts);

    // Feeds the pointer event of the coming frame, if a gesture is under way. Before RunFrame.
    void ApplyInput();
    // Looks at the frame just run and decides what to do next. After RunFrame.
    void Step();

    bool Done() const { return m_finished >= m_attempts; }
    int AttemptsFinished() const { return m_finished; }

private:
    enum class Phase { Arrive, Start, Build, Fight, Drive, Outcome, Over };
    struct Touch {
        enum class Kind { Down, Move, Up } kind;
        Vec2 at;
    };
    // A drag under way and what it is meant to achieve, to check once it is over.
    struct Move {
        std::string part;
        Ref<SceneObject> sprite;
        Ref<ItemSlot> slot;
    };

    // Seeded source of the bot's own choices (splitmix64: small, and the same on every platform).
    class Choices {
    public:
        explicit Choices(uint64_t seed) : m_state(seed) {}
        uint64_t Next();
        // 0 .. count-1; count > 0.
        size_t Pick(size_t count) { return static_cast<size_t>(Next() % count); }
        int Between(int low, int high) { return low + static_cast<int>(Pick(static_cast<size_t>(high - low + 1))); }

    private:
        uint64_t m_state;
    };

    void BeginAttempt();
    void StepStart();
    void StepBuild();
    void StepFight();
    void StepDrive();
    void StepOutcome();
    void CheckLastMove();
    bool PlanMove(const BuildSight& sight);
    void EndAttempt(const std::string& how, bool restartByTap);

    std::optional<Vec2> FindPlaceOffTheUi();
    void Tap(Vec2 at);
    void Drag(Vec2 from, Vec2 to);
    void Steps(Vec2 from, Vec2 to, int steps);
    Vec2 DrivePoint(bool towardsRight) const;
    void WaitSeconds(double seconds);
    double SceneSeconds() const;
    void Say(const std::string& text);

    Engine& m_engine;
    Log& m_log;
    Choices m_choices;
    int m_attempts;
    // Runtime.
    int m_finished = 0;
    int m_attempt = 0;
    bool m_sceneLoaded = false;
    Phase m_phase = Phase::Over;
    double m_waitUntil = 0;
    int m_startTaps = 0;
    int m_targetParts = 0;
    int m_misses = 0;
    bool m_driving = false;  // the bot drives this attempt's fight (the UI leaves room for it)
    int m_pushes = 0;        // dead-zone steps dragged this attempt
    std::deque<Touch> m_gesture;  // one pointer event per frame; survives a reload mid-gesture
    std::optional<Move> m_move;
};

}  // namespace gb
