#include "app/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>

#include "editor/item_slot.hpp"
#include "platform/engine/engine.hpp"

namespace gb {

namespace {

// How the bot's finger moves: a drag first lifts the part past the drag threshold, then travels
// in a few steps, as a finger does; between gestures it pauses as a person looks.
constexpr float kLift = 24;           // pixels; beyond the UI's 10-pixel drag threshold
constexpr int kTravelSteps = 6;
constexpr double kArriveSeconds = 0.5;
constexpr double kLookSeconds = 0.3;
constexpr double kStartFadeSeconds = 0.6;
constexpr int kMaxStartTaps = 3;
constexpr int kMaxMisses = 3;         // drags that did not land before the bot stops building
// Driving: drags of a few steps, each a little longer than the dead zone, so each is one push;
// one in kBackOffOneIn drags backs off; between drags a look of kLookSeconds and up to
// kMostPauseTenths tenths of a second more.
constexpr float kStepBeyondDeadZone = 6;  // pixels
constexpr int kMostPushSteps = 4;
constexpr int kMostBackSteps = 2;
constexpr size_t kBackOffOneIn = 5;
constexpr int kMostPauseTenths = 5;
constexpr int kFewestParts = 2;
constexpr int kMostParts = 6;

std::string Dollars(float amount) { return "$" + std::to_string(std::lround(amount)); }

std::string Pixel(Vec2 p) { return std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y)); }

}  // namespace

uint64_t AutoplayBot::Choices::Next() {
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

AutoplayBot::AutoplayBot(Engine& engine, uint64_t seed, int attempts)
    : m_engine(engine), m_log(engine.GetLog()), m_choices(seed ^ 0x6175746F706C6179ull), m_attempts(attempts) {
    m_engine.AddSceneSetup([this](Scene&) { m_sceneLoaded = true; });
}

void AutoplayBot::ApplyInput() {
    if (m_gesture.empty()) return;
    const Touch touch = m_gesture.front();
    m_gesture.pop_front();
    Input& input = m_engine.GetInput();
    switch (touch.kind) {
        case Touch::Kind::Down: input.Press(touch.at); break;
        case Touch::Kind::Move: input.Move(touch.at); break;
        case Touch::Kind::Up: input.Release(touch.at); break;
    }
}

void AutoplayBot::Step() {
    if (m_sceneLoaded) {
        m_sceneLoaded = false;
        // A reload the bot did not bring about still ends the attempt it cut short.
        if (m_attempt > 0 && m_phase != Phase::Over) {
            ++m_finished;
            Say("attempt " + std::to_string(m_attempt) + " over: the level reloaded");
        }
        if (!Done()) BeginAttempt();
    }
    if (!m_gesture.empty() || SceneSeconds() < m_waitUntil) return;
    if (m_phase != Phase::Over && SceneSeconds() > kAttemptSeconds) {
        EndAttempt("timed out after " + std::to_string(std::lround(kAttemptSeconds)) + " s", false);
        return;
    }
    switch (m_phase) {
        case Phase::Arrive: m_phase = Phase::Start; break;
        case Phase::Start: StepStart(); break;
        case Phase::Build: StepBuild(); break;
        case Phase::Fight: StepFight(); break;
        case Phase::Drive: StepDrive(); break;
        case Phase::Outcome: StepOutcome(); break;
        case Phase::Over: break;
    }
}

void AutoplayBot::BeginAttempt() {
    ++m_attempt;
    m_phase = Phase::Arrive;
    m_startTaps = 0;
    m_misses = 0;
    m_driving = false;
    m_pushes = 0;
    m_move.reset();
    m_targetParts = m_choices.Between(kFewestParts, kMostParts);
    Say("attempt " + std::to_string(m_attempt) + " of " + std::to_string(m_attempts) + ", aiming for " +
        std::to_string(m_targetParts) + " parts");
    m_waitUntil = SceneSeconds() + kArriveSeconds;
}

// Play starts on the release of a tap that meets no UI: the bot taps somewhere empty and looks
// again once the start screen has had time to fade.
void AutoplayBot::StepStart() {
    const FlowSight flow = LookAtFlow(m_engine.CurrentScene());
    if (!flow.hasLevel || !flow.waitingToStart || m_startTaps >= kMaxStartTaps) {
        if (flow.waitingToStart) Say("the level does not start; building anyway");
        m_phase = Phase::Build;
        return;
    }
    const auto at = FindPlaceOffTheUi();
    if (!at) {
        Say("no place off the UI to tap; building anyway");
        m_phase = Phase::Build;
        return;
    }
    Say("tap at " + Pixel(*at) + " to start");
    Tap(*at);
    ++m_startTaps;
    WaitSeconds(kStartFadeSeconds);
}

void AutoplayBot::StepBuild() {
    CheckLastMove();
    const BuildSight sight = LookAtBuild(m_engine.CurrentScene());
    if (sight.hasGrid && sight.placedParts < m_targetParts && m_misses < kMaxMisses && PlanMove(sight)) return;
    Say("built " + std::to_string(sight.placedParts) + " parts, spend " + Dollars(sight.budget.spend) + " of " +
        Dollars(sight.budget.limit));
    m_phase = Phase::Fight;
}

// Chooses a part that fits what is left of the budget and a free tile beside the build, and
// starts the drag. With nothing on the grid yet and nothing that fits, the cheapest part goes
// on anyway: a vehicle of the core alone cannot fight.
bool AutoplayBot::PlanMove(const BuildSight& sight) {
    if (sight.stacks.empty() || sight.freeCells.empty()) return false;
    const float left = sight.budget.limit - sight.budget.spend;
    std::vector<const StackSight*> fits;
    for (const auto& stack : sight.stacks)
        if (!sight.budget.shown || static_cast<float>(stack.price) <= left) fits.push_back(&stack);
    if (fits.empty()) {
        if (sight.placedParts > 0) {
            Say("nothing left fits the budget (" + Dollars(left) + " left)");
            return false;
        }
        const auto cheapest = std::min_element(sight.stacks.begin(), sight.stacks.end(),
                                               [](const auto& a, const auto& b) { return a.price < b.price; });
        Say("nothing fits the budget of " + Dollars(sight.budget.limit) + "; taking the cheapest part");
        fits.push_back(&*cheapest);
    }
    const StackSight& stack = *fits[m_choices.Pick(fits.size())];
    const CellSight& cell = sight.freeCells[m_choices.Pick(sight.freeCells.size())];
    Say("drag " + stack.part + " (" + Dollars(static_cast<float>(stack.price)) + ") from stack " +
        std::to_string(stack.index + 1) + " to column " + std::to_string(cell.column) + ", row " +
        std::to_string(cell.row));
    m_move = Move{stack.part, stack.sprite, cell.slot};
    Drag(stack.screen, cell.screen);
    WaitSeconds(kLookSeconds);
    return true;
}

void AutoplayBot::CheckLastMove() {
    if (!m_move) return;
    const bool landed = m_move->slot && m_move->sprite && m_move->slot->m_CurrentSlot == m_move->sprite;
    const BudgetSight budget = LookAtBudget(m_engine.CurrentScene());
    if (landed) {
        Say(m_move->part + " placed; spend " + Dollars(budget.spend) + " of " + Dollars(budget.limit));
    } else {
        Say(m_move->part + " did not land on its tile");
        ++m_misses;
    }
    m_move.reset();
}

void AutoplayBot::StepFight() {
    bool shown = false;
    const auto button = FightButtonPoint(m_engine.CurrentScene(), shown);
    if (button) {
        Say("press FIGHT at " + Pixel(*button));
        Tap(*button);
        m_phase = Phase::Drive;
        WaitSeconds(kLookSeconds);
        return;
    }
    EndAttempt(shown ? "built; the fight button does nothing yet" : "built; no fight button shown", false);
}

// Driving waits for the camera to arrive; a fight button that ends the level at once skips it.
void AutoplayBot::StepDrive() {
    const FlowSight flow = LookAtFlow(m_engine.CurrentScene());
    if (flow.restartArmed) {
        EndAttempt(flow.completed ? "level completed" : "level failed", true);
        return;
    }
    const FightSight fight = LookAtFight(m_engine.CurrentScene());
    if (!fight.canDrive) return;
    m_phase = Phase::Outcome;
    m_driving = true;
    if (!IsOffTheUi(m_engine.CurrentScene(), DrivePoint(true)) || !IsOffTheUi(m_engine.CurrentScene(), DrivePoint(false))) {
        Say("the fight's UI covers the drive; not driving");
        m_driving = false;
    }
    StepOutcome();
}

// Until the fight has its outcome the bot keeps driving: short drags of a few dead-zone steps,
// mostly to the right, at the opponent, and now and then back, as a player backs off to ram
// again or to keep out of the lava. Each step one push.
void AutoplayBot::StepOutcome() {
    const FlowSight flow = LookAtFlow(m_engine.CurrentScene());
    if (flow.restartArmed) {
        EndAttempt(flow.completed ? "level completed" : "level failed", true);
        return;
    }
    const FightSight fight = LookAtFight(m_engine.CurrentScene());
    // Without an opponent nothing will end the fight: the bot gives up once it has driven (or
    // found it cannot).
    if (fight.built && !fight.hasOpponent && !flow.outcome && (m_pushes > 0 || !m_driving)) {
        EndAttempt("drove to x " + std::to_string(std::lround(fight.vehicleX * 100)) + " cm; no opponent to fight",
                   false);
        return;
    }
    if (!m_driving || flow.outcome || !fight.canDrive) return;
    const bool back = m_choices.Pick(kBackOffOneIn) == 0;
    const int steps = back ? m_choices.Between(1, kMostBackSteps) : m_choices.Between(1, kMostPushSteps);
    const float step = fight.deadZone + kStepBeyondDeadZone;
    const Vec2 from = DrivePoint(!back);
    const Vec2 to = from + Vec2{(back ? -step : step) * static_cast<float>(steps), 0};
    Say(std::string(back ? "back off " : "push right ") + std::to_string(steps) + (steps == 1 ? " step" : " steps") +
        " from " + Pixel(from));
    Steps(from, to, steps);
    m_pushes += steps;
    WaitSeconds(kLookSeconds + static_cast<double>(m_choices.Pick(kMostPauseTenths + 1)) / 10);
}

// Where a drive drag starts: left of the middle for a drag to the right, right of it for one to
// the left, across the lower screen, below the fight's UI; far enough in that the longest drag
// stays on the screen.
Vec2 AutoplayBot::DrivePoint(bool towardsRight) const {
    const Vec2 screen = m_engine.GetInput().ScreenSize();
    return {screen.x * (towardsRight ? 0.25f : 0.75f), screen.y * 0.3f};
}

// The attempt is over. With more to play, the next begins through the level's own restart tap
// when the level has reached an outcome, else through a reload of the level.
void AutoplayBot::EndAttempt(const std::string& how, bool restartByTap) {
    ++m_finished;
    m_phase = Phase::Over;
    Say("attempt " + std::to_string(m_attempt) + " over: " + how);
    if (Done()) return;
    if (restartByTap) {
        // The restart takes any press; its release, off the UI, then starts the next attempt.
        const Vec2 at = FindPlaceOffTheUi().value_or(m_engine.GetInput().ScreenSize() * 0.5f);
        Say("tap at " + Pixel(at) + " to restart");
        Tap(at);
        return;
    }
    Say("reloading the level");
    m_engine.RequestSceneLoad(m_engine.Level().sceneName);
}

// A few random tries, as a person's eye finds an empty spot, then every candidate in turn.
std::optional<Vec2> AutoplayBot::FindPlaceOffTheUi() {
    constexpr int kTries = 16;
    const Scene& scene = m_engine.CurrentScene();
    const std::vector<Vec2> candidates = TapCandidates(scene);
    if (candidates.empty()) return std::nullopt;
    for (int i = 0; i < kTries; ++i) {
        const Vec2 at = candidates[m_choices.Pick(candidates.size())];
        if (IsOffTheUi(scene, at)) return at;
    }
    for (const Vec2 at : candidates)
        if (IsOffTheUi(scene, at)) return at;
    return std::nullopt;
}

void AutoplayBot::Tap(Vec2 at) {
    m_gesture.push_back({Touch::Kind::Down, at});
    m_gesture.push_back({Touch::Kind::Up, at});
}

void AutoplayBot::Drag(Vec2 from, Vec2 to) {
    const Vec2 lifted = from + Vec2{0, kLift};
    m_gesture.push_back({Touch::Kind::Down, from});
    m_gesture.push_back({Touch::Kind::Move, lifted});
    for (int i = 1; i <= kTravelSteps; ++i) {
        const float t = static_cast<float>(i) / kTravelSteps;
        m_gesture.push_back({Touch::Kind::Move, lifted + (to - lifted) * t});
    }
    m_gesture.push_back({Touch::Kind::Up, to});
}

// A drag of `steps` equal moves, one a frame: each move past the dead zone is one push.
void AutoplayBot::Steps(Vec2 from, Vec2 to, int steps) {
    m_gesture.push_back({Touch::Kind::Down, from});
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        m_gesture.push_back({Touch::Kind::Move, from + (to - from) * t});
    }
    m_gesture.push_back({Touch::Kind::Up, to});
}

void AutoplayBot::WaitSeconds(double seconds) { m_waitUntil = SceneSeconds() + seconds; }

double AutoplayBot::SceneSeconds() const { return m_engine.Time().TimeSinceSceneLoad(); }

void AutoplayBot::Say(const std::string& text) { m_log.Info("autoplay: " + text); }

}  // namespace gb
