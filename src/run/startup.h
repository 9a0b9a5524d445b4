// The steps of run start-up (run/startup.cpp) that RunPreprocessor runs in
// order, each one routine so that its decisions can be checked on its own.
// Run-control layer: they read .MAS through run/run_options.h and fill the
// start-up and numbering blocks of run/run_state.h.
#ifndef TAVA_RUN_STARTUP_H
#define TAVA_RUN_STARTUP_H

#include <cstdint>

#include "run/run_options.h"

namespace tava {

// Kind 3 with a .DYN response kind above 5 does no preprocessing.
bool SkipsPreprocessing();
// ModeNodeVariant, the p-order, PassRunningFlag := 1, AsymmetricLoads and
// PartialModelMode.
void ReadStartupOptions();
// RenumberPermission and NodeOrderActive from the kind and (5,24); clears
// (30,10) and closes .MAS with its header rewritten.
void DecideRenumbering();
// The .MAS option that permits renumbering for an analysis kind; null for a
// kind that is never renumbered.
const MasIntField* RenumberPermissionOption(int32_t analysisKind);
// NodeSlotCount and EntryCapacity from the p-order and the loaded model; a
// model whose numbering would not fit 32-bit equation numbers stops the run.
void SizeNodeSlots();
// RestrainedIdBase and the numbering arrays (NodeOrder is allocated before
// the renumbering by AllocateNodeOrder).
void AllocateNodeOrder();
void AllocateNumberingArrays();

}  // namespace tava

#endif  // TAVA_RUN_STARTUP_H
