// The routine scheduler. Invariants:
// - a slot is live from Start until its routine ends or is stopped; its generation bumps on
//   reuse, so old handles read None and old wait entries never match (waitSerial is unique);
// - a routine that is Running is on the call stack and is never destroyed from outside: a stop
//   marks it, and its frame is freed as soon as it next suspends;
// - all bookkeeping of an ending routine is done before its frame is destroyed, because the
//   frame's destructors may start or stop other routines.
#include "engine/routine_scheduler.h"

#include "engine/behaviour.h"
#include "engine/clock.h"
#include "engine/log.h"

namespace engine {

// Runs the coroutines of behaviours, with a table slot for each and two lists of waits, one for
// the update pass and one for the end of the frame. Start takes a slot and runs the routine at
// once to its first wait. Awaiters call the Suspend methods, which record the wait under a new
// serial; a later pass tests it and resumes the routine. A routine waiting for another is in
// neither list and is woken when that one finishes. Slots are also linked by owner, so a
// behaviour's routines can be stopped together, and destruction stops whatever is left.
RoutineScheduler::~RoutineScheduler() { StopEverything(); }

// Gives the routine a free slot, or a new one at the end of the table, and puts it at the head of
// its owner's list.
std::uint32_t RoutineScheduler::Allocate(Behaviour& owner, Routine::Handle handle) {
  std::uint32_t index;
  if (_firstFree != NO_SLOT) {
    index = _firstFree;
    _firstFree = _slots[index].nextFree;
  } else {
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  Slot& slot = _slots[index];
  // Generation 0 is skipped when the counter wraps: after 4294967295 comes 1.
  const std::uint32_t generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  // This wipes the whole slot, nextFree included, so the free list must have moved on and the
  // generation been computed before it.
  slot = Slot{};
  slot.generation = generation;
  slot.handle = handle;
  slot.owner = &owner;
  slot.live = true;
  slot.status = RoutineStatus::Waiting;
  // The awaiters find their scheduler and slot through these two fields, so they must be set
  // before the first resume.
  handle.promise().scheduler = this;
  handle.promise().slot = index;

  slot.nextOfOwner = owner._routineHead;
  if (owner._routineHead != NO_SLOT) _slots[owner._routineHead].prevOfOwner = index;
  owner._routineHead = index;
  ++_active;
  return index;
}

void RoutineScheduler::UnlinkFromOwner(std::uint32_t index) {
  Slot& slot = _slots[index];
  // StopAll and StopEverything unlink a running routine early, so Finish may come here a second
  // time and must find nothing to do.
  if (slot.owner == nullptr) return;
  if (slot.prevOfOwner != NO_SLOT) {
    _slots[slot.prevOfOwner].nextOfOwner = slot.nextOfOwner;
  } else {
    slot.owner->_routineHead = slot.nextOfOwner;
  }
  if (slot.nextOfOwner != NO_SLOT) _slots[slot.nextOfOwner].prevOfOwner = slot.prevOfOwner;
  slot.prevOfOwner = slot.nextOfOwner = NO_SLOT;
  slot.owner = nullptr;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
  if (!routine.IsValid()) return {};
  const std::uint32_t index = Allocate(owner, routine.Release());
  // The handle is made before Resume, because the routine may end during it and its slot may even
  // be reused. The caller can thus receive a handle to a routine that is already over.
  const RoutineHandle handle{index, _slots[index].generation};
  Resume(index);
  return handle;
}

// Runs a routine until it waits or ends. When it ends, Finish may name a waiter to run next, and
// the loop takes that one, so a chain of finished routines unwinds without nested calls.
void RoutineScheduler::Resume(std::uint32_t index) {
  while (index != NO_SLOT) {
    Routine::Handle handle = _slots[index].handle;
    // Set before resuming because a Suspend method changes it to Waiting. If it is still Running
    // afterwards, the routine paused without telling the scheduler and nothing would ever wake it.
    _slots[index].status = RoutineStatus::Running;
    _slots[index].wait = WaitKind::None;
    handle.resume();

    Slot& after = _slots[index];  // the table may have grown while it ran
    // Tested before stopRequested, so a routine that reaches its end after being asked to stop
    // still counts as Done.
    if (handle.done()) {
      if (after.handle.promise().exception) {
        Debug::LogException(after.handle.promise().exception);
      }
      index = Finish(index, RoutineStatus::Done);
    } else if (after.stopRequested) {
      index = Finish(index, RoutineStatus::Stopped);
    } else if (after.status == RoutineStatus::Running) {
      Debug::LogError("[Routine] a routine awaited something the engine cannot resume; it is stopped");
      index = Finish(index, RoutineStatus::Stopped);
    } else {
      index = NO_SLOT;
    }
  }
}

// Both sides of the link must agree. The generation catches a waiter slot that has since been
// reused, and awaiting catches a waiter that has moved on.
bool RoutineScheduler::IsWaiterOf(std::uint32_t slot, std::uint32_t waiter,
                                  std::uint32_t generation) const {
  return IsLive(waiter) && _slots[waiter].generation == generation &&
         _slots[waiter].awaiting == slot;
}

// Ends a routine and returns the waiter to resume now, or NO_SLOT. What is needed later is copied
// first, since the slot is cleared and joins the free list before the frame is destroyed.
std::uint32_t RoutineScheduler::Finish(std::uint32_t index, RoutineStatus how) {
  Slot& slot = _slots[index];
  const Routine::Handle handle = slot.handle;
  const std::uint32_t waiter = slot.waiter;
  const std::uint32_t waiterGeneration = slot.waiterGeneration;
  const std::uint32_t awaiting = slot.awaiting;

  UnlinkFromOwner(index);
  slot.live = false;
  // The status and generation stay in the freed slot, so Status can still answer Done or Stopped
  // until the slot is reused.
  slot.status = how;
  slot.handle = {};
  slot.wait = WaitKind::None;
  slot.test = nullptr;
  slot.testContext = nullptr;
  slot.waiter = slot.awaiting = NO_SLOT;
  slot.nextFree = _firstFree;
  _firstFree = index;
  --_active;

  // The routine this one waited for: a child started by `co_await routine` stops with it,
  // any other just loses its waiter.
  if (awaiting != NO_SLOT && IsLive(awaiting) && _slots[awaiting].waiter == index &&
      _slots[awaiting].waiterGeneration == slot.generation) {
    Slot& target = _slots[awaiting];
    // The link is cut before the child is stopped, so the child's own Finish finds no waiter to
    // wake.
    target.waiter = NO_SLOT;
    if (target.ownedByWaiter) StopSlot(awaiting);
  }

  // Destructors run here may grow the table or reuse this slot, so the slot reference must not be
  // used after this line.
  if (handle) handle.destroy();

  // Checked after the destroy, because a destructor may have stopped the waiter.
  if (waiter != NO_SLOT && IsWaiterOf(index, waiter, waiterGeneration)) {
    Slot& w = _slots[waiter];
    w.awaiting = NO_SLOT;
    // A waiter still Running is inside SuspendOnChild, whose child ended at once. It goes on
    // through the false returned there and must not be resumed here.
    if (w.status == RoutineStatus::Waiting && w.wait == WaitKind::Routine) {
      if (how == RoutineStatus::Done) return waiter;  // resumes in this very frame
      // Stopped: the waiter goes on in the next update pass, never inside the stop call.
      w.wait = WaitKind::Ready;
      // The waiter had no entry in a list while it waited for a routine, so it needs a new serial
      // and an entry to be found by the update pass.
      w.waitSerial = ++_serial;
      _updateWaits.push_back({waiter, w.waitSerial});
    }
  }
  return NO_SLOT;
}

// A running routine is just marked, and Resume finishes it once control comes back from its frame.
void RoutineScheduler::StopSlot(std::uint32_t index) {
  if (!IsLive(index)) return;
  if (_slots[index].status == RoutineStatus::Running) {
    _slots[index].stopRequested = true;
    return;
  }
  // The result can be dropped: for a stopped routine Finish returns NO_SLOT and queues the waiter.
  Finish(index, RoutineStatus::Stopped);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (handle.IsNone() || !IsLive(handle.index)) return;
  // A handle from before the slot was reused does nothing, so it cannot stop the routine that
  // lives there now.
  if (_slots[handle.index].generation != handle.generation) return;
  StopSlot(handle.index);
}

// Each turn takes the current routine out of the owner's list, which lets the loop end even though
// it starts again from the head after a Finish.
void RoutineScheduler::StopAll(Behaviour& owner) {
  std::uint32_t cursor = owner._routineHead;
  while (cursor != NO_SLOT) {
    Slot& slot = _slots[cursor];
    if (slot.status == RoutineStatus::Running) {
      // On the stack: it ends at its next wait. It leaves the owner's list now, since the
      // owner may be freed before that.
      slot.stopRequested = true;
      // Read before unlinking, which resets the slot's links.
      const std::uint32_t next = slot.nextOfOwner;
      UnlinkFromOwner(cursor);
      cursor = next;
      continue;
    }
    Finish(cursor, RoutineStatus::Stopped);
    cursor = owner._routineHead;  // finishing may have ended others of this owner too
  }
}

void RoutineScheduler::StopEverything() {
  // The size is read again on each turn because destructors run by Finish may start routines and
  // add slots.
  for (std::uint32_t i = 0; i < _slots.size(); ++i) {
    if (!IsLive(i)) continue;
    if (_slots[i].status == RoutineStatus::Running) {
      _slots[i].stopRequested = true;
      UnlinkFromOwner(i);
    } else {
      Finish(i, RoutineStatus::Stopped);
    }
  }
}

RoutineStatus RoutineScheduler::Status(RoutineHandle handle) const {
  if (handle.IsNone() || handle.index >= _slots.size()) return RoutineStatus::None;
  const Slot& slot = _slots[handle.index];
  return slot.generation == handle.generation ? slot.status : RoutineStatus::None;
}

// Gives null once the routine is over, and also for a running one that StopAll or StopEverything
// has already unlinked.
Behaviour* RoutineScheduler::Owner(RoutineHandle handle) const {
  if (handle.IsNone() || !IsLive(handle.index)) return nullptr;
  const Slot& slot = _slots[handle.index];
  return slot.generation == handle.generation ? slot.owner : nullptr;
}

// The serial ties the list entry to this one wait, so an entry left from an earlier wait is
// ignored. The frame number lets IsReady hold most waits back until a later frame.
void RoutineScheduler::Suspend(std::uint32_t index, WaitKind kind) {
  Slot& slot = _slots[index];
  slot.status = RoutineStatus::Waiting;
  slot.wait = kind;
  slot.waitSerial = ++_serial;
  slot.waitFrame = _clock->FrameCount();
  // A wait for a routine gets no entry, since Finish of the awaited routine wakes it.
  if (kind == WaitKind::EndOfFrame) {
    _endOfFrameWaits.push_back({index, slot.waitSerial});
  } else if (kind != WaitKind::Routine) {
    _updateWaits.push_back({index, slot.waitSerial});
  }
}

void RoutineScheduler::SuspendNextFrame(std::uint32_t index) { Suspend(index, WaitKind::NextFrame); }

// The end time is fixed now, on the chosen clock. Zero or negative seconds still wait for a later
// frame, because IsReady tests the frame as well.
void RoutineScheduler::SuspendSeconds(std::uint32_t index, double seconds, bool realtime) {
  _slots[index].waitUntil =
      (realtime ? _clock->RealtimeSinceStartup() : _clock->GameTime()) + seconds;
  Suspend(index, realtime ? WaitKind::RealSeconds : WaitKind::ScaledSeconds);
}

void RoutineScheduler::SuspendEndOfFrame(std::uint32_t index) {
  Suspend(index, WaitKind::EndOfFrame);
}

void RoutineScheduler::SuspendPredicate(std::uint32_t index, bool (*test)(void*), void* context,
                                        bool resumeWhen) {
  Slot& slot = _slots[index];
  slot.test = test;
  // Kept as a plain pointer and passed to test in each pass, so it must stay valid for the whole
  // wait.
  slot.testContext = context;
  slot.resumeWhen = resumeWhen;
  Suspend(index, WaitKind::Predicate);
}

// Runs the child at once, inside the parent's await. True means that the parent is suspended,
// false that it carries on.
bool RoutineScheduler::SuspendOnChild(std::uint32_t parent, Routine child) {
  Behaviour* owner = _slots[parent].owner;
  if (owner == nullptr || _slots[parent].stopRequested) {
    // The caller is being stopped: the child is never started, the caller ends at this wait.
    Suspend(parent, WaitKind::Routine);
    return true;
  }
  const std::uint32_t index = Allocate(*owner, child.Release());
  const std::uint32_t generation = _slots[index].generation;
  // The links are set before the child runs, so that Finish can find the parent if the child ends,
  // and stopping the parent also stops the child.
  _slots[index].ownedByWaiter = true;
  _slots[index].waiter = parent;
  _slots[index].waiterGeneration = _slots[parent].generation;
  _slots[parent].awaiting = index;
  Resume(index);
  // The child may have ended and its slot been taken by another routine, so being live is not
  // enough and the generation must match too.
  if (IsLive(index) && _slots[index].generation == generation) {
    Suspend(parent, WaitKind::Routine);
    return true;
  }
  _slots[parent].awaiting = NO_SLOT;
  return false;  // the child ended without waiting: the caller goes straight on
}

// Follows the chain of awaited routines from one slot. If A waits for B and B for C, then C asking
// to wait for A walks A, B, C and finds itself. The step limit ends the walk even if the links
// form a loop.
bool RoutineScheduler::WaitsOn(std::uint32_t from, std::uint32_t target) const {
  std::size_t steps = 0;
  for (std::uint32_t at = from; at != NO_SLOT && IsLive(at) && steps <= _slots.size(); ++steps) {
    if (at == target) return true;
    at = _slots[at].awaiting;
  }
  return false;
}

// False lets the caller go on without waiting, both when the target is over and when the wait is
// refused with an error.
bool RoutineScheduler::SuspendOnRoutine(std::uint32_t parent, RoutineHandle target) {
  if (target.IsNone() || !IsLive(target.index) ||
      _slots[target.index].generation != target.generation) {
    return false;  // already over
  }
  if (WaitsOn(target.index, parent)) {
    Debug::LogError("[Routine] a routine cannot wait for itself or for a routine waiting for it");
    return false;
  }
  Slot& awaited = _slots[target.index];
  // A recorded waiter that has ended or waits for something else no longer counts, so its old link
  // does not block a new one.
  if (awaited.waiter != NO_SLOT &&
      IsWaiterOf(target.index, awaited.waiter, awaited.waiterGeneration)) {
    Debug::LogError("[Routine] a routine can be awaited by only one routine at a time");
    return false;
  }
  // ownedByWaiter is left unset, so stopping the parent leaves the awaited routine running.
  awaited.waiter = parent;
  awaited.waiterGeneration = _slots[parent].generation;
  _slots[parent].awaiting = target.index;
  Suspend(parent, WaitKind::Routine);
  return true;
}

bool RoutineScheduler::IsReady(std::uint32_t index) {
  const Slot& slot = _slots[index];
  const std::uint64_t frame = _clock->FrameCount();
  switch (slot.wait) {
    case WaitKind::NextFrame:
      return slot.waitFrame < frame;
    case WaitKind::ScaledSeconds:
      // Both conditions must hold: a wait of 0.5 begun at game time 10 ends in the first update
      // pass of a later frame whose time is at least 10.5.
      return slot.waitFrame < frame && _clock->GameTime() >= slot.waitUntil;
    case WaitKind::RealSeconds:
      return slot.waitFrame < frame && _clock->RealtimeSinceStartup() >= slot.waitUntil;
    case WaitKind::Predicate: {
      if (slot.waitFrame >= frame) return false;
      // The predicate is user code: it may start, stop or destroy anything, slot included.
      const bool resumeWhen = slot.resumeWhen;
      // Copied before the call, because the slot reference may dangle if the predicate starts a
      // routine and the table grows. The serial then shows whether this same wait still stands.
      const std::uint32_t serial = slot.waitSerial;
      const bool value = slot.test(slot.testContext);
      return value == resumeWhen && IsLive(index) && _slots[index].waitSerial == serial;
    }
    case WaitKind::Ready:
    // Neither kind tests the frame: an end-of-frame wait may end in the frame it began, and a
    // Ready one at the next update pass.
    case WaitKind::EndOfFrame:
      return true;
    case WaitKind::None:
    case WaitKind::Routine:
      return false;
  }
  return false;
}

// Walks the waits collected so far, resuming the ready ones and putting the others back. A pass
// must not start inside another, since both would use _processing.
void RoutineScheduler::RunPass(std::vector<WaitEntry>& waits) {
  // Entries added while the pass runs go to `waits` and are looked at in the next pass.
  _processing.swap(waits);
  for (std::size_t i = 0; i < _processing.size(); ++i) {
    const WaitEntry entry = _processing[i];
    // Drops entries whose routine has ended, has gone on to another wait or is not waiting at all,
    // so stopping a routine does not have to search the lists.
    if (!IsLive(entry.slot) || _slots[entry.slot].waitSerial != entry.serial ||
        _slots[entry.slot].status != RoutineStatus::Waiting) {
      continue;
    }
    if (IsReady(entry.slot)) {
      // Resume may run any number of routines and add waits, so nothing read from the slot before
      // it may be used after it.
      Resume(entry.slot);
    } else if (IsLive(entry.slot) && _slots[entry.slot].waitSerial == entry.serial) {
      // The entry keeps its serial, as the wait is the same one. The slot is tested again because
      // a predicate may have ended the routine.
      waits.push_back(entry);
    }
  }
  _processing.clear();
}

// Checks the table against the owners' lists and logs each fault it meets. It is meant for the
// time between frames: a routine still running would be reported as a fault.
bool RoutineScheduler::Validate(
    const std::function<bool(const Behaviour*)>& isLiveBehaviour) const {
  bool ok = true;
  const auto fault = [&ok](std::uint32_t index, const char* what) {
    ok = false;
    Debug::LogErrorFormat("[Routine.Validate] routine {}: {}", index, what);
  };
  std::size_t live = 0;
  for (std::uint32_t i = 0; i < _slots.size(); ++i) {
    const Slot& slot = _slots[i];
    if (!slot.live) continue;
    ++live;
    if (slot.status != RoutineStatus::Waiting) fault(i, "is live but not waiting between frames");
    if (slot.owner == nullptr) {
      fault(i, "has no owner");
      continue;
    }
    // Asked before the owner is read, because a pointer to a destroyed behaviour must not be
    // followed.
    if (!isLiveBehaviour(slot.owner)) {
      fault(i, "belongs to a behaviour that no longer exists");
      continue;
    }
    // Neighbours must point back at each other and share an owner, and a slot with none before it
    // must be the owner's head.
    if (slot.prevOfOwner == NO_SLOT) {
      if (slot.owner->_routineHead != i) fault(i, "is first of its owner's list but not its head");
    } else if (!IsLive(slot.prevOfOwner) || _slots[slot.prevOfOwner].owner != slot.owner ||
               _slots[slot.prevOfOwner].nextOfOwner != i) {
      fault(i, "and the routine before it in its owner's list disagree");
    }
    if (slot.nextOfOwner != NO_SLOT &&
        (!IsLive(slot.nextOfOwner) || _slots[slot.nextOfOwner].owner != slot.owner ||
         _slots[slot.nextOfOwner].prevOfOwner != i)) {
      fault(i, "and the routine after it in its owner's list disagree");
    }
  }
  if (live != _active) {
    ok = false;
    Debug::LogErrorFormat("[Routine.Validate] {} routines are live but the count says {}", live,
                          _active);
  }
  return ok;
}

void RoutineScheduler::RunUpdatePass() { RunPass(_updateWaits); }

void RoutineScheduler::RunEndOfFramePass() { RunPass(_endOfFrameWaits); }

}  // namespace engine
