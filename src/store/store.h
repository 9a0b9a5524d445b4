// The store layer: the keyed record store of the eighteen store files
// (record_store.cpp), the raw file slots (raw_files.cpp), the module's units,
// file naming and the problem path (files.cpp). It talks to the platform's raw
// files and, for messages and the error stop, to the host bridge.
#ifndef TAVA_STORE_STORE_H
#define TAVA_STORE_STORE_H

#include <cstdint>
#include <string>

namespace tava {

// ----------------------------------------------------------- record store
enum StoreFileCode : int32_t {
  kStoreMAS = 1, kStoreNOD, kStoreRLC, kStoreMAT, kStoreILC, kStoreDSP, kStoreBML, kStoreSUB,
  kStoreINI, kStoreITC, kStoreICT, kStoreDVA, kStoreONC, kStoreOEC, kStoreDYN, kStoreWMT,
  kStoreJB2, kStoreMSH,
};
inline constexpr int32_t kStoreFileCount = 18;

void PresetStoreFile(int32_t store, int32_t capacity, int32_t fieldCount);
// extensions: count entries of 4 characters and a NUL.
void InitRecordStore(const char* path, int32_t length, const char (*extensions)[5], int32_t count);
// Opens the run options .MAS now: a .MAS that cannot be read as a store
// (header, key index and blocks that disagree) stops the run naming it.
void CheckRunOptionsStore();
int32_t ReadStoreInt(int32_t store, int32_t key, int32_t field);
float ReadStoreReal(int32_t store, int32_t key, int32_t field);
void ReadStoreInts(int32_t store, int32_t key, int32_t first, int32_t n, int32_t* out);
void ReadStoreReals(int32_t store, int32_t key, int32_t first, int32_t n, float* out);
void WriteStoreInt(int32_t store, int32_t key, int32_t field, int32_t value);
void WriteStoreReal(int32_t store, int32_t key, int32_t field, float value);
void WriteStoreFields(int32_t store, int32_t key, int32_t first, int32_t n, const int32_t* values);
int32_t GetHighestRecordKey(int32_t store);
// The modes of CloseStoreFile: 1 closes without rewriting the header, any
// other mode rewrites it.
enum StoreCloseMode : int32_t { kCloseRewritingHeader = 0, kCloseKeepingHeader = 1 };
void CloseStoreFile(int32_t store, int32_t mode);
void CloseAllStoreFiles();
// Writes record q (of length bytes) at byte (q - 1) x length of a raw slot.
void WriteRawRecord(int32_t slot, int32_t q, const void* buffer, int32_t length);

// -------------------------------------------------------------- raw slots
inline constexpr int32_t kRawSlotLimit = 2000;
void CreateRawFile(const char* path, int32_t& slot, int32_t& error);
void OpenRawFile(const char* path, int32_t& slot, int32_t& error);
int32_t FindRawSlot(const char* path);
// Transfers length bytes at a 64-bit offset. A short read zero-fills the rest
// of the buffer. Slots outside 1 .. 2000 and free slots transfer nothing.
void ReadRawBytes(int32_t slot, void* buffer, int64_t offset, int64_t length);
// A failed or short write stops the run (message 2517 with the file's name).
void WriteRawBytes(int32_t slot, const void* buffer, int64_t offset, int64_t length);
// Reads without any stop; returns the bytes read (the rest zero-filled).
int64_t ReadRawBytesCounted(int32_t slot, void* buffer, int64_t offset, int64_t length);
int64_t RawFileSize(int32_t slot);
void CloseRawFile(int32_t slot);
// Deletes the file when it opens for reading and writing and no slot holds it.
void DeleteFileIfExists(const char* path);
// Stops the run when path names a named pipe, a device or a folder: such a
// file is never opened (it could block the pass) nor read as missing.
void RefuseNonRegularFile(const char* path);
// The path a slot was opened with ("" for a free slot).
const char* RawSlotPath(int32_t slot);
// Stops the run because a file could not be created, opened or written:
// message 2517 followed by the file's name, AskUser type 2, EndRunAndExit.
[[noreturn]] void StopOnFileFailure(const char* path);

// ------------------------------------------------- units and problem path
// OpenUnit(0) locates the problem; the report, .IDA, .LDT and .FRC units open
// their files. Returns 0; a failure ends the run.
int32_t OpenUnit(int32_t unit);
void CloseUnit(int32_t unit);
// Writes to the .FRC unit that gather in memory and reach the file in large
// pieces: bytes that continue the gathered ones join them; others, a full
// buffer and the unit's close (also in a stop) write them out first. Bytes
// written to the file directly must not overlap the gathered ones. Other
// units and a closed .FRC take nothing.
void WriteGatheredUnitBytes(int32_t unit, const void* data, int64_t offset, int64_t length);
// Writes out what the unit has gathered now (nothing for other units).
void FlushGatheredUnitBytes(int32_t unit);
// Room for length bytes gathered at offset, as WriteGatheredUnitBytes
// gathers them, for the caller to fill before its next write to the unit
// (the gather grows to hold a room larger than it); null for other units
// and a closed .FRC.
void* ReserveGatheredUnitBytes(int32_t unit, int64_t offset, int64_t length);
// Makes ProblemPath name problem + ext (four characters).
void SetExtension(const char* ext);
// Whether problem + ext exists.
bool ProblemFileWithExtensionExists(const char* ext);
void OpenRawWorkFile(const char* ext, int32_t keep);
// Closes the node graph file .GP1 when it is open (every pass ends it).
void CloseNodeGraphFile();
void ProbeProblemFiles();
void InitStoreFiles();
int32_t FindTrimmedLength(const char* text, int32_t n);
void WriteEquationVector(const double* values, int32_t n, int32_t q, int32_t slot);

// Sequential files of the units .IDA and .LDT: records framed by their 32-bit
// byte length before and after. A failed write stops the run (2517).
void WriteUnitRecord(int32_t unit, const void* data, int64_t length);
// Appends to the record being built by BeginUnitRecord .. EndUnitRecord.
void BeginUnitRecord(int32_t unit);
void AddToUnitRecord(int32_t unit, const void* data, int64_t length);
void EndUnitRecord(int32_t unit);
// Opens the auxiliary unit as a new sequential file named by ProblemPath as it
// stands (an existing file is replaced); CloseUnit(AuxiliaryUnit) closes it.
void OpenNewSequentialUnit(int32_t unit);
// Formatted text of the report unit: one line, ended by CR LF.
void WriteUnitLine(int32_t unit, const char* text, int64_t length);
// Text of whole lines, each already ended by CR LF, for the report unit.
// The report reaches its file in large writes made on a thread of their
// own while the caller goes on; every write is done, and a failed one stops
// the run (2517), by the time the unit is closed (CloseUnit, and the closes
// of every stop).
void WriteUnitText(int32_t unit, const char* text, int64_t length);
// The same for text the unit may take over: text comes back empty, with the
// storage of text written earlier when there is some.
void WriteUnitText(int32_t unit, std::string& text);
// The same without any stop, for a caller that must end its workers before
// the run stops: false, with nothing written, when the unit is not the open
// report or one of its writes has failed (WriteUnitText then stops the run).
bool TryWriteUnitText(int32_t unit, std::string& text);

}  // namespace tava

#endif  // TAVA_STORE_STORE_H
