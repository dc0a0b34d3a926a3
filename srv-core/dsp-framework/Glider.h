#pragma once

#include <cstdint>
#include <string>

class GliderTable;
class GliderRegistry;

// Curve kinds of a glider. The number is the stored kind; the name is the text
// used in "GLD_" glider parameters (see kGliderKindNames).
enum GliderKind : std::int32_t
{
    GliderKindStep = 0,    // jumps to the new target
    GliderKindLinear = 1,  // straight line, reaching the target after the glide length
    GliderKindSpline = 2,  // cubic ease-in-ease-out over the glide length
    GliderKindSpline2 = 3, // the cubic applied twice (steeper middle)
    GliderKindExp1 = 4,    // first-order exponential, 0.001 of the distance left after the length
    GliderKindExp2 = 5,    // two exponential stages in series
    GliderKindExp3 = 6,    // three exponential stages in series
};

inline constexpr int kGliderKindCount = 7;
// Kind names, indexed by GliderKind.
inline constexpr const char* kGliderKindNames[kGliderKindCount] = {"Step",  "Linear", "Spline", "Spline2",
                                                                   "Exp1",  "Exp2",   "Exp3"};

// The kind whose name equals text exactly, or -1.
int findGliderKind(const std::string& text);

// Modes of Glider::SetTarget.
enum GliderTargetMode : int
{
    GliderTargetGlide = 0, // glide towards the target when gliding is possible
    GliderTargetJump = 1,  // take the target at once
};

// Default tolerance of a glider: within it a glide counts as finished.
inline constexpr double kGliderDefaultTolerance = 1e-6;

// Smooths a value that a block reads while it runs.
//
// A block owns its gliders, gives each a first value with SetTarget(x, GliderTargetJump)
// and registers it (AlgoBase::RegisterGlider) or joins it to a registered master
// (SetGroupMaster). The "GLD_" parameter of the registration name chooses kind,
// length and tolerance (Configure). While the algorithm's GliderRegistry is
// enabled, a new target links the glider into the registry's active list, and
// the registry moves it every step interval until it is within its tolerance.
//
// Threads: SetTarget, Configure and SetGroupMaster run on whichever thread sets
// parameters; they take the registry's mutex, so they never overlap the
// registry's stepping on the processing thread. GetValue is one plain read for
// the block's execution step. Nothing here allocates except the registration
// name (on the configuring thread).
class Glider
{
public:
    Glider();
    // Leaves the owner table, the active list and its group; every glider that
    // names this one as its master loses its master, whichever table holds it.
    ~Glider();

    Glider(const Glider&) = delete;
    Glider& operator=(const Glider&) = delete;

    // New target x. GliderTargetGlide glides when the glider has a table with an
    // enabled registry; GliderTargetJump sets the value at once (and leaves the
    // active list); any other mode does nothing while gliding is possible.
    void SetTarget(double x, int mode);

    // Kind (GliderKind; other numbers make the glider inert), glide length in
    // seconds and tolerance (same unit as the value). The coefficients follow from
    // the owner block's local sample rate and the registry's step interval; until
    // both are known the glider stays marked and is configured at its next step.
    // A glide in progress stops where it is. A length that gives no whole step
    // (0, negative or not a number) makes every gliding kind jump to its target.
    void Configure(int kind, double lengthSeconds, double tolerance);

    // Joins this glider to the group of master (its root master), or leaves the
    // group with null. Throws "The glider-group master must be Register'ed before
    // using it with SetGroupMaster()." when this glider is in no table and the
    // root has never been registered.
    void SetGroupMaster(Glider* master);

    // The smoothed value the block reads.
    double GetValue() const { return value_; }
    double GetTarget() const { return target_; }
    int GetKind() const { return kind_; }
    double GetLengthSeconds() const { return lengthSeconds_; }
    double GetTolerance() const { return tolerance_; }
    const std::string& GetName() const { return name_; }
    bool IsActive() const { return active_; }
    bool NeedsConfigure() const { return needsConfigure_; }
    Glider* GetGroupMaster() const { return groupMaster_; }
    GliderTable* GetOwnerTable() const { return ownerTable_; }

private:
    friend class GliderTable;
    friend class GliderRegistry;

    // The registry of the owner table, or null.
    GliderRegistry* registry() const;
    // True while a new target replaces the value at once (kind "Step", a glider
    // not yet configured for its kind, or a length without a whole step).
    bool jumpsToTarget() const { return writeTarget_ == &value_; }
    // One step of the glide; the caller holds the registry's mutex.
    void step();
    // Configure with the stored kind, length and tolerance; the caller holds the mutex.
    void configureLocked(int kind, double lengthSeconds, double tolerance);
    // Makes root this glider's master (null: none), moving it from the member
    // list of its old master to that of the new one. A root that is its own
    // master does not list itself.
    void setGroupMasterLinked(Glider* root);
    // Clears the master of every glider that names this one as master.
    void releaseMembers();

    double value_ = 0.0;   // the smoothed value
    double target_ = 0.0;  // where the glide ends
    double* writeTarget_;  // where SetTarget writes: &target_ while gliding kinds are configured, else &value_
    double stageA_ = 0.0;  // Linear: direction (-1 or +1); Spline(2): start value; Exp2/Exp3: first/second stage
    double stageB_ = 0.0;  // Linear: change per step; Spline(2): span target - start; Exp3: first stage
    double coefficient_ = 0.0; // Linear, Spline(2): 1 / steps; Exp: 1 - 0.001^(1 / steps)
    double phase_ = 0.0;   // Spline(2): progress 0 ... 1
    double lengthSeconds_ = 0.0;
    double tolerance_ = kGliderDefaultTolerance;
    GliderTable* ownerTable_ = nullptr;
    std::string name_ = "Glider";
    std::int32_t kind_ = GliderKindStep;
    bool active_ = false;         // linked in the registry's active list
    bool needsConfigure_ = false; // coefficients still to be computed
    Glider* previousInTable_ = nullptr;
    Glider* nextInTable_ = nullptr;
    Glider* previousActive_ = nullptr;
    Glider* nextActive_ = nullptr;
    Glider* groupMaster_ = nullptr;      // root of the group (a root is its own master), or null
    Glider* lastActiveMember_ = nullptr; // for a master: its group's member linked most recently
    // For a master: the gliders whose groupMaster_ is this one (itself excluded),
    // in any table, so that none keeps a pointer to a destroyed master.
    Glider* firstMember_ = nullptr;
    Glider* previousMember_ = nullptr; // neighbours in the master's member list
    Glider* nextMember_ = nullptr;
};
