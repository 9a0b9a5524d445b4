// The model: bulk readers of the host's model files and the nodal-load and
// pressure iterators (model_files.cpp); model loading from files or from a
// host model block, and the call of the renumbering library
// (model_loading.cpp). They fill the model block of the run state.
#ifndef TAVA_STORE_MODEL_H
#define TAVA_STORE_MODEL_H

#include <cstdint>

#include "tava/abi.h"

namespace tava {

// One pressure block of an element, handed out by ReadElementPressure.
struct PressureEntry {
  int32_t Head[11];   // words 0-10 of the .PSR head
  int32_t DigitCode;  // word 11
  float Values[7];    // words 12-18
};
static_assert(sizeof(PressureEntry) == 76);

// One nodal-load block, filled into the caller's buffer by ReadNodalLoad.
struct NodalLoadEntry {
  int32_t Node;
  int32_t BlockWord0;
  int32_t DigitCode;
  int32_t HeadWords[12];  // head words 1-12
  int32_t HeadWord20;
  double Values[7];  // from byte 64
};
static_assert(sizeof(NodalLoadEntry) == 120);

// The bulk readers: 1 when the file was read, 0 when missing or empty.
int32_t ReadNodeFile();
int32_t ReadGroupFile();
int32_t ReadElementFile();
int32_t ReadRestraintFile();
int32_t ReadMaterialFile();
int32_t ReadRealConstantFile();
int32_t ReadCoordinateSystemFile();
// RecordCount and HighestKey of a model file (0 and 0 when it does not open).
void ReadModelFileCounts(const char* path, int32_t& recordCount, int32_t& highestKey);
// Extra nodes of .SL1/.SL2 (nonlinear passes); the number built.
int32_t ReadExtraNodes();
// Gives the nodes linked to extra nodes the code 111111 (codes: one per node).
void MarkLinkedNodes(int32_t* codes);

// The iterators of the load stages: 1 when the block's digit code is nonzero.
int32_t ReadElementPressure(int32_t limit, int32_t element, int32_t wordPosition, PressureEntry*& entry);
int32_t ReadNodalLoad(int32_t limit, int32_t node, int32_t wordPosition, NodalLoadEntry& entry);
// The first key from `from` on whose record the iterator would read, within
// min(limit, HighestKey); 0 when there is none. It opens the file as the
// iterator's first call does, so that a scan may go from record to record
// instead of calling the iterator for every key.
int32_t NextNodalLoadKey(int32_t limit, int32_t from);
int32_t NextElementPressureKey(int32_t limit, int32_t from);
// Puts the iterators back into their closed state (start of a pass).
void ResetModelFileIterators();
// Drops the key indexes that the iterators keep from one scan to the next,
// and their views of the load files (the stores are closed: the model files
// may change before the next scan).
void ForgetKeptLoadIndexes();

// Model loading.
// The model block of this pass from the host's RunArguments: null when the
// host passed none, or passed back the block that the module itself built in
// an earlier pass (whose module-owned arrays are then released).
ModelBlock* TakeHostModelBlock(RunArguments& arguments);
void LoadNodesAndElements();
void LoadRestraintsAndProperties();
void BuildModelBlock(ModelBlock*& block);
void ResetArrayPointers();
void RunRenumbering(RenumberRequest& request);

}  // namespace tava

#endif  // TAVA_STORE_MODEL_H
