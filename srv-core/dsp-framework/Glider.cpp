#include "Glider.h"

#include "AlgoBase.h"
#include "GliderRegistry.h"
#include "GliderTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// Every difference an exponential stage closes is raised by this much, so the
// stages settle just above their input and pass the finish test from either side.
constexpr double kExpSettleOffset = 1e-7;
// After `steps` steps an exponential stage has 0.001 of its distance left (-60 dB).
constexpr double kExpResidualAfterLength = 0.001;
} // namespace

int findGliderKind(const std::string& text)
{
    for (int kind = 0; kind < kGliderKindCount; ++kind)
    {
        if (text == kGliderKindNames[kind])
            return kind;
    }
    return -1;
}

Glider::Glider() : writeTarget_(&value_) {}

Glider::~Glider()
{
    GliderRegistry* registry = this->registry();
    auto lock = GliderRegistry::lockIfPresent(registry);
    if (registry != nullptr)
        registry->unlink(*this);
    setGroupMasterLinked(nullptr);
    releaseMembers();
    if (ownerTable_ != nullptr)
        ownerTable_->remove(*this);
}

void Glider::setGroupMasterLinked(Glider* root)
{
    Glider* oldMaster = groupMaster_;
    if (oldMaster != nullptr && oldMaster != this)
    {
        if (previousMember_ != nullptr)
            previousMember_->nextMember_ = nextMember_;
        else
            oldMaster->firstMember_ = nextMember_;
        if (nextMember_ != nullptr)
            nextMember_->previousMember_ = previousMember_;
        previousMember_ = nullptr;
        nextMember_ = nullptr;
    }
    groupMaster_ = root;
    if (root != nullptr && root != this)
    {
        nextMember_ = root->firstMember_;
        if (nextMember_ != nullptr)
            nextMember_->previousMember_ = this;
        root->firstMember_ = this;
    }
}

void Glider::releaseMembers()
{
    while (firstMember_ != nullptr)
    {
        Glider& member = *firstMember_;
        // The member's registry reads its master while linking and stepping.
        auto memberLock = GliderRegistry::lockIfPresent(member.registry());
        firstMember_ = member.nextMember_;
        member.groupMaster_ = nullptr;
        member.previousMember_ = nullptr;
        member.nextMember_ = nullptr;
    }
}

GliderRegistry* Glider::registry() const
{
    return ownerTable_ != nullptr ? ownerTable_->registry_ : nullptr;
}

void Glider::SetTarget(double x, int mode)
{
    GliderRegistry* registry = this->registry();
    auto lock = GliderRegistry::lockIfPresent(registry);
    const bool glidingPossible = registry != nullptr && registry->IsEnabled();

    if (glidingPossible && mode != GliderTargetGlide && mode != GliderTargetJump)
        return;

    if (glidingPossible && mode == GliderTargetGlide)
    {
        switch (kind_)
        {
        case GliderKindLinear:
            stageA_ = value_ > x ? -1.0 : 1.0;
            stageB_ = (x - value_) * coefficient_;
            break;
        case GliderKindSpline:
        case GliderKindSpline2:
            stageA_ = value_;
            phase_ = 0.0;
            stageB_ = x - value_;
            break;
        default:
            break;
        }
        *writeTarget_ = x;
        // A glider that jumps has nothing to glide; linking it would let the
        // curve of its kind run on coefficients it does not have.
        if (kind_ == GliderKindStep || jumpsToTarget())
        {
            target_ = x;
            return;
        }
        if (std::fabs(value_ - target_) < tolerance_)
            return;
        registry->link(*this);
        return;
    }

    switch (kind_)
    {
    case GliderKindLinear:
        stageA_ = value_ > x ? -1.0 : 1.0;
        stageB_ = 0.0;
        break;
    case GliderKindSpline:
    case GliderKindSpline2:
        stageA_ = x;
        stageB_ = 0.0;
        phase_ = 0.0;
        break;
    case GliderKindExp1:
    case GliderKindExp2:
    case GliderKindExp3:
        stageA_ = x;
        stageB_ = x;
        break;
    default:
        break;
    }
    value_ = x;
    target_ = x;
    if (registry != nullptr)
        registry->unlink(*this);
}

void Glider::Configure(int kind, double lengthSeconds, double tolerance)
{
    auto lock = GliderRegistry::lockIfPresent(registry());
    configureLocked(kind, lengthSeconds, tolerance);
}

void Glider::configureLocked(int kind, double lengthSeconds, double tolerance)
{
    lengthSeconds_ = lengthSeconds;
    tolerance_ = tolerance;
    kind_ = kind;
    needsConfigure_ = true;

    GliderRegistry* registry = this->registry();
    if (registry == nullptr || ownerTable_->owner_ == nullptr)
        return;
    const double sampleRateHz = ownerTable_->owner_->GetSampleRate();
    const int stepIntervalFrames = registry->GetStepInterval();
    // Without a rate or a step interval the number of steps is unknown: stay marked.
    if (!(sampleRateHz > 0.0) || stepIntervalFrames <= 0)
        return;
    needsConfigure_ = false;

    const double steps = sampleRateHz * lengthSeconds / stepIntervalFrames;
    const bool glides = kind != GliderKindStep && steps > 0.0;
    if (kind == GliderKindStep || (!glides && kind > GliderKindStep && kind < kGliderKindCount))
    {
        // "Step", and every gliding kind whose length gives no step to glide over
        // (0, negative, NaN): new targets replace the value at once.
        value_ = *writeTarget_;
        target_ = value_;
        writeTarget_ = &value_;
        return;
    }

    switch (kind)
    {
    case GliderKindLinear:
    case GliderKindSpline:
    case GliderKindSpline2:
        target_ = value_;
        writeTarget_ = &target_;
        if (kind == GliderKindLinear)
        {
            stageB_ = 0.0;
        }
        else
        {
            // The curve ends where the value stands, so a glide in progress stops there.
            stageA_ = value_;
            stageB_ = 0.0;
            phase_ = 1.0;
        }
        // Below one step the glide ends at the first step anyway; capping at 1
        // keeps a huge 1/steps from overflowing the change per step.
        coefficient_ = std::min(1.0 / steps, 1.0);
        break;
    case GliderKindExp1:
    case GliderKindExp2:
    case GliderKindExp3:
        writeTarget_ = &target_;
        target_ = value_;
        stageA_ = value_;
        stageB_ = value_;
        coefficient_ = 1.0 - std::pow(kExpResidualAfterLength, 1.0 / steps);
        break;
    default:
        break;
    }
}

void Glider::step()
{
    if (needsConfigure_)
        configureLocked(kind_, lengthSeconds_, tolerance_);
    if (jumpsToTarget())
        return;

    switch (kind_)
    {
    case GliderKindLinear:
    {
        // Moves by stageB_ and stops at the target: the smaller of value + stageB_
        // and the target when rising (stageA_ = +1), the larger when falling.
        const double d = stageB_ + value_ - target_;
        value_ = (d - std::fabs(d) * stageA_) * 0.5 + target_;
        break;
    }
    case GliderKindSpline:
    case GliderKindSpline2:
    {
        const double p = std::min(phase_ + coefficient_, 1.0);
        phase_ = p;
        // Smoothstep 3p^2 - 2p^3; "Spline2" applies it to its own result.
        double s = (3.0 - 2.0 * p) * p * p;
        if (kind_ == GliderKindSpline2)
            s = (3.0 - 2.0 * s) * s * s;
        value_ = s * stageB_ + stageA_;
        break;
    }
    case GliderKindExp1:
        value_ = (target_ - value_ + kExpSettleOffset) * coefficient_ + value_;
        break;
    case GliderKindExp2:
        stageA_ = (target_ - stageA_ + kExpSettleOffset) * coefficient_ + stageA_;
        value_ = (stageA_ - value_ + kExpSettleOffset) * coefficient_ + value_;
        break;
    case GliderKindExp3:
        stageB_ = (target_ - stageB_ + kExpSettleOffset) * coefficient_ + stageB_;
        stageA_ = (stageB_ - stageA_ + kExpSettleOffset) * coefficient_ + stageA_;
        value_ = (stageA_ - value_ + kExpSettleOffset) * coefficient_ + value_;
        break;
    default:
        break;
    }
}

void Glider::SetGroupMaster(Glider* master)
{
    Glider* root = master;
    while (root != nullptr && root != this && root->groupMaster_ != nullptr && root->groupMaster_ != root)
        root = root->groupMaster_;

    const bool inTable = ownerTable_ != nullptr;
    if (root != nullptr && !inTable && root->ownerTable_ == nullptr)
        throw "The glider-group master must be Register'ed before using it with SetGroupMaster().";

    GliderRegistry* registry = inTable || root == nullptr ? this->registry() : root->registry();
    auto lock = GliderRegistry::lockIfPresent(registry);
    if (root != nullptr)
    {
        if (root->groupMaster_ == nullptr)
            root->setGroupMasterLinked(root);
        if (!inTable)
            root->ownerTable_->Add(root->name_, this);
    }

    // An active glider is re-linked so that the bookkeeping of its old and new
    // master (their most recently linked member) stays right.
    const bool wasActive = active_;
    if (wasActive)
        registry->unlink(*this);
    setGroupMasterLinked(root);
    if (wasActive)
        registry->link(*this);
}
