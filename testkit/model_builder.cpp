// The test kit's model builder (see model_builder.h). Small stores go through
// StoreFileWriter; the model files are streamed record by record in the same
// file form, so that a million-element mesh is written in seconds.
#include "testkit/model_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace testkit {
namespace {

// Collects a model in memory and writes it as a set of files that share one stem and differ by
// extension. Nodes and elements sit in tables indexed by number, properties and loads in sorted
// maps of word records, and the smaller files in StoreFileWriter objects made on first use. Write
// saves the .MAS options, then those stores, then streams the model files through ModelFileStream,
// laying raw words from SetWord over the regular records. Load set codes have to be set before
// loads are added, because a load's position in its record is fixed when it is added.
int32_t FloatBits(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Rounds up for a >= 0 and b > 0: CeilDiv(160, 128) is 2.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Writes one file of the record-store form: records handed over in rising
// key order, each in its own data block (data block i for the i-th record).
class ModelFileStream {
 public:
  // The capacity is raised to the highest key, and to at least 1, so that each key from 1 upward
  // has an index entry. Callers may pass 0 to get just that.
  ModelFileStream(int32_t words, int32_t capacity, int32_t highestKey)
      : words_(words), capacity_(std::max(capacity, std::max(highestKey, 1))) {
    // The block size is the record's byte length rounded up to a multiple of 128: 40 words are 160
    // bytes and give 256. One record therefore fills exactly one block.
    block_ = static_cast<int32_t>(CeilDiv(4LL * words, 128) * 128);
    index_.assign(static_cast<size_t>(capacity_), 0);
    record_.assign(static_cast<size_t>(block_ / 4), 0);
    // Block numbers count from 1, with the header in block 1 and the descriptor, 8 bytes per word,
    // from block 2. For 40 words and capacity 100 the descriptor takes 2 blocks, the index starts
    // at block 4 and needs 2 blocks of 64 entries, and the data starts at block 6.
    const int64_t descriptorBlocks = CeilDiv(8LL * words, block_);
    first_index_block_ = descriptorBlocks + 2;
    first_data_block_ = first_index_block_ + CeilDiv(capacity_, block_ / 4);
  }
  // Closes the file when writing was given up before Finish. The body runs before the members are
  // destroyed, so buffer_ still exists while fclose flushes it.
  ~ModelFileStream() {
    if (file_ != nullptr) std::fclose(file_);
  }

  bool Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) return false;
    buffer_.resize(1 << 20);
    // setvbuf has to come before any other operation on the stream, and the buffer must stay in
    // place until fclose; that is why it is a member and is not resized later.
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    // Header, descriptor and index blocks are written at the end; leave room.
    std::vector<uint8_t> zeros(static_cast<size_t>((first_data_block_ - 1) * block_), 0);
    return std::fwrite(zeros.data(), 1, zeros.size(), file_) == zeros.size();
  }
  // The record's words (word 0 the key), zeroed before each record.
  int32_t* Begin() {
    // Without this, words that the caller leaves alone would carry over from the previous record.
    std::fill(record_.begin(), record_.end(), 0);
    return record_.data();
  }
  // Appends the record filled since Begin and notes its running number, counted from 1, in the
  // index. Keys 2 and 5 written in this order get index entries 1 and 2, and the entries for keys
  // 1, 3 and 4 stay 0.
  bool Put(int32_t key) {
    ++records_;
    highest_ = std::max(highest_, key);
    if (key >= 1 && key <= capacity_) index_[static_cast<size_t>(key - 1)] = records_;
    return std::fwrite(record_.data(), 4, record_.size(), file_) == record_.size();
  }
  // Fills the room left by Open, which is possible only now that the record count, the highest key
  // and the index are known. The caller's index and header words are applied last, so they replace
  // the computed ones.
  bool Finish(const std::map<int32_t, int32_t>& headerWords, const std::map<int32_t, int32_t>& indexWords) {
    for (auto [key, block] : indexWords)
      if (key >= 1 && key <= capacity_) index_[static_cast<size_t>(key - 1)] = block;
    int32_t header[9] = {block_, capacity_, words_, 0, records_, 0, 0, 0, highest_};
    for (auto [w, v] : headerWords)
      if (w >= 0 && w < 9) header[w] = v;
    // Spans all blocks before the index, that is the header and the descriptor.
    std::vector<int32_t> head(static_cast<size_t>((first_index_block_ - 1) * block_ / 4), 0);
    std::memcpy(head.data(), header, sizeof header);
    // The descriptor starts at the second block and has two words for each word of the record.
    for (int32_t f = 0; f < words_; ++f) {
      head[static_cast<size_t>(block_ / 4 + 2 * f)] = 1;
      head[static_cast<size_t>(block_ / 4 + 2 * f + 1)] = 4;
    }
    // The flush brings out write errors of records still held in the buffer. An index that ends
    // inside a block needs no padding, as Open has already written zeros there.
    bool ok = std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0 &&
              std::fwrite(head.data(), 4, head.size(), file_) == head.size() &&
              std::fwrite(index_.data(), 4, index_.size(), file_) == index_.size();
    // fclose stands first in the condition so that the file is closed even after an earlier
    // failure, and its own failure counts too.
    ok = std::fclose(file_) == 0 && ok;
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    return ok;
  }

 private:
  int32_t words_, capacity_, block_ = 128;
  int64_t first_index_block_ = 0, first_data_block_ = 0;
  std::vector<int32_t> index_, record_;
  std::vector<char> buffer_;
  int32_t records_ = 0, highest_ = 0;
  std::FILE* file_ = nullptr;
};

// A row gives the option name, the .MAS record, the field counted from 0, and whether the option
// is a list whose entries occupy successive fields from that one on.
const std::vector<MasOption> kMasOptions = {
    {"TitleText", 1, 1, true},
    {"SubtitleText", 2, 1, true},
    {"PressureSetCode", 3, 11, false},
    {"LoadSetIndexOption", 3, 31, false},
    {"QuietStopOption", 3, 33, false},
    {"SkipFrequencyOption", 3, 35, false},
    {"SolverFileModeOption", 3, 36, false},
    {"AppendReportOption", 3, 43, false},
    {"BannerOption", 3, 48, false},
    {"NodalLoadSetCode", 3, 49, false},
    {"CoupledDofOption", 4, 6, false},
    {"ConstraintEquationOption", 4, 7, false},
    {"POrderOption", 4, 24, false},
    {"PassPOrderOption", 4, 27, false},
    {"AdaptivePassOption", 4, 31, false},
    {"ReferenceSystemOption", 4, 35, false},
    {"AnalysisTypeOption", 5, 7, false},
    {"FlaggedDofsLastOption", 5, 9, false},
    {"EndTime", 5, 12, false},
    {"NodalTemperatureOption", 5, 16, false},
    {"GravityOption", 5, 17, false},
    {"NodeListMode", 5, 23, false},
    {"RenumberRequestOption", 5, 24, false},
    {"DoubleWeightOption", 5, 32, false},
    {"RotationOption", 5, 42, false},
    {"MomentLoadOption", 5, 57, false},
    {"TimeStep", 5, 61, false},
    {"ReferenceTemperature", 5, 71, false},
    {"PrintLoadVectorsOption", 5, 73, false},
    {"DynamicOption", 7, 21, false},
    {"RestartOption", 7, 39, false},
    {"ThermalLoadOption", 7, 51, false},
    {"ControlModeOption", 7, 62, false},
    {"PrimaryQueueGate", 13, 5, false},
    {"AnalysisQueueLength", 13, 70, false},
    {"AnalysisQueue", 13, 76, true},
    {"PartialModelOption", 15, 3, false},
    {"BondCouplingOption", 15, 5, false},
    {"NodeWeightOption", 15, 9, false},
    {"AsymmetricLoadOption", 16, 1, false},
    {"AdaptiveMethodOption", 20, 1, false},
    {"LoadCaseFlags", 23, 1, true},
    {"QueueGateSelector", 29, 1, false},
    {"SecondaryQueueGate", 29, 5, false},
    {"AdaptiveStopOption", 30, 32, false},
    {"NonlinearNumberingOption", 30, 40, false},
    {"StaticNumberingOption", 30, 46, false},
    {"KindMinusOneNumberingOption", 30, 47, false},
    {"FrequencyNumberingOption", 30, 48, false},
    {"KindOneNumberingOption", 30, 49, false},
    {"RestraintCodeEchoOption", 31, 70, false},
    {"NodeGroupOption", 33, 19, false},
    {"StrainOutputOption", 56, 1, false},
    {"StrainOutputDigits", 57, 1, false},
};

// An unknown name throws, so a misspelt option stops the caller at once instead of being lost.
const MasOption& FindOption(const std::string& name) {
  for (const auto& o : kMasOptions)
    if (name == o.Name) return o;
  throw std::invalid_argument("ModelBuilder: no .MAS option named " + name);
}

}  // namespace

const std::vector<MasOption>& MasOptionTable() { return kMasOptions; }

// Adds all records up front, then stores the default load set codes through their setters so that
// the members and the .MAS options agree from the start.
ModelBuilder::ModelBuilder() : mas_(kMasFieldCount, kMasCapacity) {
  for (int32_t r = 1; r <= kMasCapacity; ++r) mas_.AddRecord(r);
  SetNodalLoadSetCode(kDefaultNodalLoadSetCode);
  SetPressureSetCode(kDefaultPressureSetCode);
}

// ------------------------------------------------------------------ .MAS
void ModelBuilder::SetMasInt(int32_t record, int32_t field, int32_t value) {
  if (field < 0 || field >= kMasFieldCount || record < 1 || record > kMasCapacity)
    throw std::invalid_argument("ModelBuilder: .MAS (" + std::to_string(record) + "," +
                                std::to_string(field) + ") outside the file");
  // Fields are counted from 0 in .MAS positions but from 1 in the store writer: AnalysisTypeOption
  // at (5,7) goes to writer field 8.
  mas_.SetInt(record, field + 1, value);
}
void ModelBuilder::SetMasFloat(int32_t record, int32_t field, float value) {
  // The float's bit pattern is stored unchanged in the integer field, not converted to a whole
  // number.
  SetMasInt(record, field, FloatBits(value));
}
int32_t ModelBuilder::MasInt(int32_t record, int32_t field) const { return mas_.GetInt(record, field + 1); }

void ModelBuilder::SetOption(const std::string& name, int32_t value) {
  const MasOption& o = FindOption(name);
  // A list option needs the overload with an entry index; writing without one is refused rather
  // than taken as entry 1.
  if (o.IsList) throw std::invalid_argument("ModelBuilder: option " + name + " takes an entry index");
  SetMasInt(o.Record, o.Field, value);
}
void ModelBuilder::SetOptionFloat(const std::string& name, float value) { SetOption(name, FloatBits(value)); }
void ModelBuilder::SetOption(const std::string& name, int32_t index, int32_t value) {
  const MasOption& o = FindOption(name);
  if (!o.IsList || index < 1) throw std::invalid_argument("ModelBuilder: option " + name + " has no entry index");
  // Entry 1 is the option's own field, so entry 3 of LoadCaseFlags at (23,1) lands in field 3. The
  // upper limit is the record width that SetMasInt checks.
  SetMasInt(o.Record, o.Field + index - 1, value);
}
void ModelBuilder::SetTitle(const std::string& title) {
  // One character per field, 80 in all: a shorter title is padded with blanks (32) and a longer
  // one is cut. The cast to unsigned char keeps bytes above 127 from turning negative.
  for (int32_t i = 1; i <= 80; ++i)
    SetOption("TitleText", i, i <= static_cast<int32_t>(title.size()) ? static_cast<unsigned char>(title[i - 1]) : 32);
}

// ------------------------------------------------------------------ nodes
void ModelBuilder::AddNode(int32_t node, double x, double y, double z) {
  if (node < 1) throw std::invalid_argument("ModelBuilder: node numbers start at 1");
  // The table reaches up to the highest number seen; numbers in between stay not Present and are
  // left out of the file.
  if (static_cast<size_t>(node) > nodes_.size()) nodes_.resize(static_cast<size_t>(node));
  NodeRow& r = nodes_[static_cast<size_t>(node - 1)];
  // Has to be tested before the row is overwritten. Adding a node again replaces its coordinates
  // without counting it twice.
  if (!r.Present) ++node_count_;
  r = NodeRow{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), true};
}
bool ModelBuilder::HasNode(int32_t node) const {
  return node >= 1 && static_cast<size_t>(node) <= nodes_.size() && nodes_[static_cast<size_t>(node - 1)].Present;
}
std::array<float, 3> ModelBuilder::NodeCoordinates(int32_t node) const {
  // A missing node gives the same result as a node at the origin; HasNode tells them apart.
  if (!HasNode(node)) return {0, 0, 0};
  const NodeRow& r = nodes_[static_cast<size_t>(node - 1)];
  return {r.X, r.Y, r.Z};
}
// Sets aside memory only, with totals rather than increments. Counts and contents do not change,
// so a figure that is too low costs time but loses nothing.
void ModelBuilder::Reserve(int64_t nodes, int64_t elements, int64_t elementNodes) {
  nodes_.reserve(static_cast<size_t>(nodes));
  elements_.reserve(static_cast<size_t>(elements));
  element_nodes_.reserve(static_cast<size_t>(elementNodes));
}

// ------------------------------------------------------------------ groups, elements
void ModelBuilder::AddGroup(int32_t group, int32_t type, const std::array<int32_t, 8>& words) {
  // Word 0 holds the type and words 1 to 8 the caller's values. Adding the same group again
  // replaces it.
  std::vector<int32_t> w(9, 0);
  w[0] = type;
  for (int i = 0; i < 8; ++i) w[static_cast<size_t>(i + 1)] = words[static_cast<size_t>(i)];
  groups_[group] = w;
}

void ModelBuilder::AddElement(int32_t element, int32_t group, const std::vector<int32_t>& nodes,
                              const ElementSets& sets) {
  if (element < 1) throw std::invalid_argument("ModelBuilder: element numbers start at 1");
  if (static_cast<size_t>(element) > elements_.size()) elements_.resize(static_cast<size_t>(element));
  ElementRow& r = elements_[static_cast<size_t>(element - 1)];
  if (!r.Present) ++element_count_;
  r.Group = group;
  r.Sets = sets;
  // The start has to be taken before the insert below. Node lists lie end to end in one shared
  // array: two 4-node elements start at 0 and 4. An element added again points to its new list,
  // and the old entries remain unused. Neither the group nor the nodes are looked up, so they may
  // be added later.
  r.FirstNode = static_cast<int64_t>(element_nodes_.size());
  r.NodeCount = static_cast<int32_t>(nodes.size());
  r.Present = true;
  element_nodes_.insert(element_nodes_.end(), nodes.begin(), nodes.end());
}

// Returns a copy, empty for an element that does not exist.
std::vector<int32_t> ModelBuilder::ElementNodes(int32_t element) const {
  if (element < 1 || static_cast<size_t>(element) > elements_.size()) return {};
  const ElementRow& r = elements_[static_cast<size_t>(element - 1)];
  if (!r.Present) return {};
  auto first = element_nodes_.begin() + r.FirstNode;
  return std::vector<int32_t>(first, first + r.NodeCount);
}

// ------------------------------------------------------------------ properties
std::vector<int32_t>& ModelBuilder::SparseRecord(SparseFile& file, int32_t key, int32_t words) {
  // Finds the record or creates it zeroed with its key in word 0. The words argument matters only
  // at creation. The reference stays valid while other records are added, because a std::map does
  // not move its entries.
  auto it = file.find(key);
  if (it == file.end()) {
    it = file.emplace(key, std::vector<int32_t>(static_cast<size_t>(words), 0)).first;
    it->second[0] = key;
  }
  return it->second;
}

void ModelBuilder::AddMaterial(int32_t material, float ex, float nuxy, float dens, float alpx) {
  // An existing record is reused, so properties set earlier and not named here keep their values.
  SparseRecord(materials_, material, kMatWords);
  SetMaterialProperty(material, kEX, ex);
  SetMaterialProperty(material, kNUXY, nuxy);
  SetMaterialProperty(material, kDENS, dens);
  SetMaterialProperty(material, kALPX, alpx);
}
void ModelBuilder::SetMaterialProperty(int32_t material, int32_t property, float value) {
  // Each property takes three words, of which the first is written: properties 1, 2 and 3 go to
  // words 1, 4 and 7. The property number has to be at least 1.
  SparseRecord(materials_, material, kMatWords)[static_cast<size_t>(3 * property - 2)] = FloatBits(value);
}

void ModelBuilder::AddRealConstants(int32_t set, const std::vector<float>& values, int32_t group) {
  auto& r = SparseRecord(real_constants_, set, kRlcWords);
  r[1] = static_cast<int32_t>(values.size());
  r[2] = group;
  // Values start at word 4, and the second condition stops the copy at the end of the record.
  for (size_t i = 0; i < values.size() && 4 + i < r.size(); ++i) r[4 + i] = FloatBits(values[i]);
}

void ModelBuilder::AddRestraint(int32_t node, int32_t code, const std::array<float, 6>& values, int32_t system) {
  // Writes the node's first set: system in word 1, code in word 2, values in words 3 to 8. Calling
  // it again replaces that set but leaves the extra sets and the curves as they are.
  auto& r = SparseRecord(restraints_, node, kDspWords);
  r[1] = system;
  r[2] = code;
  for (size_t i = 0; i < 6; ++i) r[3 + i] = FloatBits(values[i]);
}
void ModelBuilder::AddRestraintSet(int32_t node, int32_t system, int32_t code, const std::array<float, 6>& values,
                                   const std::array<int32_t, 6>& curves) {
  auto& r = SparseRecord(restraints_, node, kDspWords);
  // Word 69 counts the extra sets, and the raised count is the number of the new one. A set takes
  // 14 words from word 70 on: set 1 has words 70 to 83, set 2 words 84 to 97.
  const int32_t a = ++r[69];
  const size_t at = static_cast<size_t>(70 + 14 * (a - 1));
  if (at + 14 > r.size()) throw std::invalid_argument("ModelBuilder: .DSP record holds four extra sets");
  r[at] = system;
  r[at + 1] = code;
  for (size_t i = 0; i < 6; ++i) {
    // System and code take two words, then come six values and six curves, which makes up the 14.
    r[at + 2 + i] = FloatBits(values[i]);
    r[at + 8 + i] = curves[i];
  }
}

void ModelBuilder::SetRestraintCurves(int32_t node, const std::array<int32_t, 6>& curves) {
  auto& r = SparseRecord(restraints_, node, kDspWords);
  // Words 35 to 40 belong to the first set; extra sets carry their curves inside their own block.
  for (size_t i = 0; i < 6; ++i) r[35 + i] = curves[i];
}

void ModelBuilder::AddCoordinateSystem(int32_t system, int32_t type, const std::array<double, 12>& frame) {
  auto& r = SparseRecord(systems_, system, kCsyWords);
  r[1] = type;
  // Twelve doubles take 24 words, 40 to 63. They are copied as bytes because the record is an
  // array of 32-bit integers.
  std::memcpy(&r[40], frame.data(), sizeof(double) * 12);
}

// ------------------------------------------------------------------ loads
int32_t ModelBuilder::LoadSetWord(int32_t code, int32_t loadCase) {
  // The last two digits of the code are the word where load case 1 starts, and the digits above
  // them are the distance between load cases. Code 1021 puts case 1 at word 21 and case 3 at 21 +
  // 10 * 2 = 41. Load cases count from 1.
  return code % 100 + code / 100 * (loadCase - 1);
}
void ModelBuilder::SetNodalLoadSetCode(int32_t code) {
  // Kept here for placing blocks and in .MAS so that the file states the same layout. Loads
  // already added are not moved when the code changes.
  nodal_set_code_ = code;
  SetOption("NodalLoadSetCode", code);
}
void ModelBuilder::SetPressureSetCode(int32_t code) {
  pressure_set_code_ = code;
  SetOption("PressureSetCode", code);
}

void ModelBuilder::AddNodalLoad(int32_t node, int32_t loadCase, int32_t code, const std::array<float, 7>& values,
                                int32_t blockWord0) {
  auto& r = SparseRecord(nodal_loads_, node, kLodWords);
  const size_t at = static_cast<size_t>(LoadSetWord(nodal_set_code_, loadCase));
  // A block is nine words: the leading word, the code and seven values. It must not start before
  // word 21 or run past the record.
  if (at < 21 || at + 9 > r.size()) throw std::invalid_argument("ModelBuilder: nodal load block outside .LOD record");
  r[at] = blockWord0;
  r[at + 1] = code;
  for (size_t i = 0; i < 7; ++i) r[at + 2 + i] = FloatBits(values[i]);
}
void ModelBuilder::AddPressure(int32_t element, int32_t loadCase, int32_t code, const std::array<float, 7>& values) {
  auto& r = SparseRecord(pressures_, element, kPsrWords);
  const size_t at = static_cast<size_t>(LoadSetWord(pressure_set_code_, loadCase));
  // A pressure block has eight words, the code and seven values, and starts at word 11 or later.
  if (at < 11 || at + 8 > r.size()) throw std::invalid_argument("ModelBuilder: pressure block outside .PSR record");
  r[at] = code;
  for (size_t i = 0; i < 7; ++i) r[at + 1 + i] = FloatBits(values[i]);
}
void ModelBuilder::AddPressure(int32_t element, int32_t loadCase, int32_t code, const std::array<float, 6>& faceValues,
                               int32_t system) {
  AddPressure(element, loadCase, code,
              {faceValues[0], faceValues[1], faceValues[2], faceValues[3], faceValues[4], faceValues[5], 0.0f});
  auto& r = SparseRecord(pressures_, element, kPsrWords);
  // The call above writes 0.0f into the seventh value's word, and this replaces it with the
  // integer system number, so the order of the two matters.
  r[static_cast<size_t>(LoadSetWord(pressure_set_code_, loadCase)) + 7] = system;
}

// ------------------------------------------------------------------ extra nodes
void ModelBuilder::AddExtraNodeSource(int32_t key, int32_t kind, const std::array<float, 3>& xyz, int32_t mode,
                                      int32_t code, int32_t passedOn, int32_t digitWord,
                                      const std::array<float, 6>& values, int32_t linkId) {
  // Goes through raw words because .SL1 has no records of its own in the builder. Word 9 is not
  // written here and stays 0 unless SetWord fills it.
  SetWord(".SL1", key, 1, kind);
  for (int32_t i = 0; i < 3; ++i) SetWordFloat(".SL1", key, 2 + i, xyz[static_cast<size_t>(i)]);
  SetWord(".SL1", key, 5, mode);
  SetWord(".SL1", key, 6, code);
  SetWord(".SL1", key, 7, passedOn);
  SetWord(".SL1", key, 8, digitWord);
  for (int32_t i = 0; i < 6; ++i) SetWordFloat(".SL1", key, 10 + i, values[static_cast<size_t>(i)]);
  SetWord(".SL1", key, 16, linkId);
}

void ModelBuilder::AddLinkedNodes(int32_t key, const std::vector<int32_t>& nodes, int32_t w14, int32_t pointLinkId,
                                  int32_t lineLinkId) {
  // Nodes take words 2 to 10 and word 11 holds their count, so a tenth node would collide with the
  // count.
  if (nodes.size() > 9) throw std::invalid_argument("ModelBuilder: a .SL2 record holds at most 9 nodes");
  for (size_t i = 0; i < nodes.size(); ++i) SetWord(".SL2", key, 2 + static_cast<int32_t>(i), nodes[i]);
  SetWord(".SL2", key, 11, static_cast<int32_t>(nodes.size()));
  SetWord(".SL2", key, 14, w14);
  SetWord(".SL2", key, 20, pointLinkId);
  SetWord(".SL2", key, 21, lineLinkId);
}

// ------------------------------------------------------------------ raw words
void ModelBuilder::SetWord(const std::string& ext, int32_t key, int32_t word, int32_t value) {
  // A later value for the same word replaces the earlier one. The words are laid over the regular
  // record when the file is written, and a word number outside the record is dropped there.
  extras_[ext].Words[key][word] = value;
}
void ModelBuilder::SetWordFloat(const std::string& ext, int32_t key, int32_t word, float value) {
  SetWord(ext, key, word, FloatBits(value));
}
void ModelBuilder::SetHeaderWord(const std::string& ext, int32_t word, int32_t value) {
  // Replaces a header word computed by ModelFileStream. A header word alone is enough to have the
  // file written, even without records.
  extras_[ext].Header[word] = value;
}
void ModelBuilder::SetIndexEntry(const std::string& ext, int32_t key, int32_t block) {
  // Overrides the block number noted for a key. It adds no record and does not by itself cause a
  // file to be written.
  extras_[ext].Index[key] = block;
}

StoreFileWriter& ModelBuilder::Store(const std::string& ext, int32_t fieldCount, int32_t capacity) {
  // The first call for an extension fixes the field count and capacity; later calls get the same
  // store and their figures are ignored, so all callers of one extension have to pass the same
  // shape.
  auto& slot = stores_[ext];
  if (!slot) slot = std::make_unique<StoreFileWriter>(fieldCount, capacity);
  return *slot;
}

void ModelBuilder::AddBeamPointLoad(int32_t element, int32_t loadCase, int32_t slot, int32_t code, float position,
                                    float value) {
  StoreFileWriter& bml = Store(".BML", kBmlFields, kBmlCapacity);
  // Each load case has 32 fields. Point loads take three fields per slot from b + 2, so slots 1 to
  // 5 end at b + 16, just before their count in b + 17. Load cases and slots count from 1.
  const int32_t b = 32 * (loadCase - 1);
  bml.SetInt(element, b + 2 + 3 * (slot - 1), code);
  bml.SetFloat(element, b + 3 + 3 * (slot - 1), position);
  bml.SetFloat(element, b + 4 + 3 * (slot - 1), value);
  // Keeps the highest slot used, so slots may be filled in any order.
  if (bml.GetInt(element, b + 17) < slot) bml.SetInt(element, b + 17, slot);
}

void ModelBuilder::AddBeamDistributedLoad(int32_t element, int32_t loadCase, int32_t slot, int32_t code, float x1,
                                          float p1, float x2, float p2) {
  StoreFileWriter& bml = Store(".BML", kBmlFields, kBmlCapacity);
  const int32_t b = 32 * (loadCase - 1);
  // Distributed loads follow the point loads with five fields per slot: slots 1 to 3 take b + 18
  // to b + 32, and their count is in b + 33. In load case 1, slot 2 starts at field 23.
  const int32_t f = b + 18 + 5 * (slot - 1);
  bml.SetInt(element, f, code);
  bml.SetFloats(element, f + 1, {x1, p1, x2, p2});
  if (bml.GetInt(element, b + 33) < slot) bml.SetInt(element, b + 33, slot);
}

void ModelBuilder::AddTimeCurve(int32_t curve, const std::vector<std::array<float, 2>>& points) {
  constexpr int32_t kFirstPointRow = 10, kRows = 20;
  if (curve < 1 || curve > 200) throw std::invalid_argument("ModelBuilder: time curves are 1 to 200");
  // kFirstPointRow is the row before the first point, so the points occupy rows 11 to 20.
  if (static_cast<int32_t>(points.size()) > kRows - kFirstPointRow)
    throw std::invalid_argument("ModelBuilder: a curve of .ITC holds at most 10 points");
  StoreFileWriter& itc = Store(".ITC", 960, kRows);
  // A curve owns two neighbouring columns, 2 * curve and the next: curve 1 has columns 2 and 3,
  // curve 200 has 400 and 401. Its number goes in row 1, its point count in row 2, and each point
  // in one row below.
  const int32_t column = 2 * curve;
  itc.SetInt(1, column, curve);
  itc.SetInt(2, column, static_cast<int32_t>(points.size()));
  for (size_t j = 0; j < points.size(); ++j) {
    const int32_t row = kFirstPointRow + static_cast<int32_t>(j) + 1;
    itc.SetFloat(row, column, points[j][0]);
    itc.SetFloat(row, column + 1, points[j][1]);
  }
}

// ------------------------------------------------------------------ writing
namespace {

// The keys of a file: those of its own records and those of its raw words.
template <class HasKey>
std::vector<int32_t> FileKeys(int32_t highestOwn, HasKey hasKey,
                              const std::map<int32_t, std::map<int32_t, int32_t>>* extraWords) {
  std::vector<int32_t> keys;
  for (int32_t k = 1; k <= highestOwn; ++k)
    if (hasKey(k)) keys.push_back(k);
  if (extraWords != nullptr && !extraWords->empty()) {
    std::vector<int32_t> merged;
    auto it = extraWords->begin();
    size_t i = 0;
    // Merges two rising sequences and takes a key found in both only once: {1, 3} and {2, 3} give
    // {1, 2, 3}. The rising order is needed because the last key is later used as the highest.
    while (i < keys.size() || it != extraWords->end()) {
      if (it == extraWords->end() || (i < keys.size() && keys[i] < it->first)) {
        merged.push_back(keys[i++]);
      } else {
        if (i < keys.size() && keys[i] == it->first) ++i;
        merged.push_back(it->first);
        ++it;
      }
    }
    keys.swap(merged);
  }
  return keys;
}

}  // namespace

bool ModelBuilder::WriteModelFiles(const std::string& stem) const {
  auto extrasOf = [&](const std::string& ext) -> const FileExtras* {
    auto it = extras_.find(ext);
    return it == extras_.end() ? nullptr : &it->second;
  };
  // Streams one model file; own(k, words) fills the record of a key that
  // has one of its own.
  auto stream = [&](const std::string& ext, int32_t words, int32_t highestOwn, auto hasKey, auto own) {
    const FileExtras* extras = extrasOf(ext);
    std::vector<int32_t> keys = FileKeys(highestOwn, hasKey, extras ? &extras->Words : nullptr);
    // Nothing to write counts as success, and no file is created.
    if (keys.empty() && (extras == nullptr || extras->Header.empty())) return true;
    ModelFileStream file(words, 0, keys.empty() ? 1 : keys.back());
    if (!file.Open(stem + ext)) return false;
    for (int32_t k : keys) {
      int32_t* w = file.Begin();
      w[0] = k;
      // A key known only from raw words can lie above highestOwn. The comparison must come first,
      // since hasKey for nodes and elements indexes its table without a check.
      if (k <= highestOwn && hasKey(k)) own(k, w);
      // Raw words go in after the regular ones, so they win where both set a word.
      if (extras != nullptr) {
        auto it = extras->Words.find(k);
        if (it != extras->Words.end())
          for (auto [word, value] : it->second)
            if (word >= 0 && word < words) w[word] = value;
      }
      if (!file.Put(k)) return false;
    }
    static const std::map<int32_t, int32_t> kNone;
    return file.Finish(extras ? extras->Header : kNone, extras ? extras->Index : kNone);
  };
  auto sparse = [&](const std::string& ext, int32_t words, const SparseFile& records) {
    // The map is sorted, so its last entry has the highest key.
    const int32_t highest = records.empty() ? 0 : records.rbegin()->first;
    return stream(
        ext, words, highest, [&](int32_t k) { return records.count(k) != 0; },
        [&](int32_t k, int32_t* w) {
          const auto& r = records.at(k);
          std::copy(r.begin(), r.begin() + std::min<size_t>(r.size(), static_cast<size_t>(words)), w);
        });
  };

  const bool nodesOk = stream(
      ".NOD", kNodWords, HighestNode(), [&](int32_t k) { return nodes_[static_cast<size_t>(k - 1)].Present; },
      [&](int32_t k, int32_t* w) {
        const NodeRow& r = nodes_[static_cast<size_t>(k - 1)];
        w[5] = FloatBits(r.X);
        w[6] = FloatBits(r.Y);
        w[7] = FloatBits(r.Z);
      });
  const int32_t highestGroup = groups_.empty() ? 0 : groups_.rbegin()->first;
  const bool groupsOk = stream(
      ".EGR", kEgrWords, highestGroup, [&](int32_t k) { return groups_.count(k) != 0; },
      [&](int32_t k, int32_t* w) {
        const auto& g = groups_.at(k);
        // Starts at word 1 because word 0 holds the key.
        std::copy(g.begin(), g.end(), w + 1);
      });
  const bool elementsOk = stream(
      ".ELE", kEleWords, HighestElement(),
      [&](int32_t k) { return elements_[static_cast<size_t>(k - 1)].Present; },
      [&](int32_t k, int32_t* w) {
        const ElementRow& r = elements_[static_cast<size_t>(k - 1)];
        w[1] = r.Group;
        w[2] = r.Sets.Material;
        w[3] = r.Sets.RealSet;
        w[4] = r.NodeCount;
        // The list stops before word 40, which holds the system.
        const int32_t room = std::min(r.NodeCount, 35);  // w5 .. w39
        for (int32_t i = 0; i < room; ++i) w[5 + i] = element_nodes_[static_cast<size_t>(r.FirstNode + i)];
        w[40] = r.Sets.System;
        w[62] = r.Sets.Selection;
      });
  // The three large files above are attempted whatever their results, but after a failure the
  // remaining ones are not started. .SL1 and .SL2 pass no records and consist of raw words alone.
  return nodesOk && groupsOk && elementsOk && sparse(".MAT", kMatWords, materials_) &&
         sparse(".RLC", kRlcWords, real_constants_) && sparse(".DSP", kDspWords, restraints_) &&
         sparse(".CSY", kCsyWords, systems_) && sparse(".LOD", kLodWords, nodal_loads_) &&
         sparse(".PSR", kPsrWords, pressures_) && sparse(".SL1", kSl1Words, {}) &&
         sparse(".SL2", kSl2Words, {});
}

// ------------------------------------------- constraints and node lists
namespace {
// Shared by the methods that write .ICT, so that whichever runs first creates the store with the
// same shape.
constexpr int32_t kIctFields = 81, kIctCapacity = 200;
constexpr int32_t kSubFields = 70, kSubCapacity = 100;
constexpr int32_t kMshFields = 60, kMshCapacity = 500;
constexpr int32_t kJb2Fields = 40, kJb2Capacity = 100;
}  // namespace

void ModelBuilder::AddCoupledSet(int32_t key, int32_t set, int32_t dof, const std::vector<int32_t>& nodes,
                                 int32_t system) {
  StoreFileWriter& ict = Store(".ICT", kIctFields, kIctCapacity);
  ict.SetInt(key, 2, set);
  ict.SetInt(key, 3, dof);
  ict.SetInt(key, 4, static_cast<int32_t>(nodes.size()));
  ict.SetInts(key, 5, nodes);
  // Nodes start at field 5, so nine of them fit before the system in field 14.
  // AddConstraintEquation uses fields 2 to 4 as well, so a key can hold a coupled set or an
  // equation, not both.
  ict.SetInt(key, 14, system);
}

void ModelBuilder::AddPointConstraint(int32_t key, int32_t block, int32_t set, int32_t type,
                                      const std::vector<int32_t>& nodes) {
  StoreFileWriter& ict = Store(".ICT", kIctFields, kIctCapacity);
  // Blocks are 20 fields apart: block 1 starts at field 21, block 2 at field 41. After set, type
  // and count, 17 fields remain for nodes before the next block.
  const int32_t b = 20 * block + 1;
  ict.SetInt(key, b, set);
  ict.SetInt(key, b + 1, type);
  ict.SetInt(key, b + 2, static_cast<int32_t>(nodes.size()));
  ict.SetInts(key, b + 3, nodes);
}

void ModelBuilder::AddConstraintEquation(int32_t key, int32_t set, float rightHandSide,
                                         const std::vector<EquationTerm>& terms, int32_t system) {
  StoreFileWriter& ict = Store(".ICT", kIctFields, kIctCapacity);
  ict.SetInt(key, 2, set);
  ict.SetFloat(key, 3, rightHandSide);
  ict.SetInt(key, 4, static_cast<int32_t>(terms.size()));
  for (size_t j = 0; j < terms.size(); ++j) {
    // Three fields per term: term 1 takes fields 5 to 7, term 2 fields 8 to 10. Ten terms end at
    // field 34, just before the system in field 35.
    const int32_t at = 5 + 3 * static_cast<int32_t>(j);
    ict.SetInt(key, at, terms[j].Node);
    ict.SetInt(key, at + 1, terms[j].Dof);
    ict.SetFloat(key, at + 2, terms[j].Coefficient);
  }
  ict.SetInt(key, 35, system);
}

void ModelBuilder::AddNodeList(int32_t key, const std::vector<int32_t>& nodes) {
  StoreFileWriter& sub = Store(".SUB", kSubFields, kSubCapacity);
  sub.SetInt(key, 2, static_cast<int32_t>(nodes.size()));
  // Nodes begin at field 11, which leaves room for 60 in a record of 70 fields.
  sub.SetInts(key, 11, nodes);
}

void ModelBuilder::AddMeshNodeList(int32_t key, const std::vector<int32_t>& nodes) {
  StoreFileWriter& msh = Store(".MSH", kMshFields, kMshCapacity);
  msh.SetInt(key, 2, static_cast<int32_t>(nodes.size()));
  // Here the nodes follow the count directly, with room for 58 in 60 fields.
  msh.SetInts(key, 3, nodes);
}

void ModelBuilder::AddBondCoupling(int32_t key, int32_t kind, int32_t reference, const std::vector<int32_t>& nodes) {
  StoreFileWriter& jb2 = Store(".JB2", kJb2Fields, kJb2Capacity);
  jb2.SetInt(key, 2, kind);
  jb2.SetInt(key, 3, static_cast<int32_t>(nodes.size()));
  jb2.SetInt(key, 5, reference);
  // Nodes begin after the reference in field 5, with room for 35 in 40 fields.
  jb2.SetInts(key, 6, nodes);
}

std::vector<uint8_t> BoundaryDisplacementFile(int32_t recordLength, int32_t firstRecord,
                                              const std::vector<std::array<double, 6>>& presentNodes) {
  // Record numbers count from 1, and one zero record is left after the last node. With firstRecord
  // = 3 and two nodes the file has 5 records, with the nodes in records 3 and 4.
  const size_t records = static_cast<size_t>(std::max(firstRecord, 1)) + presentNodes.size();
  std::vector<uint8_t> bytes(static_cast<size_t>(recordLength) * records, 0);
  auto put = [&](size_t at, const void* p, size_t n) { std::memcpy(&bytes[at], p, n); };
  // The record length goes to byte 4 of record 1 and the number of the first node record to the
  // start of record 2.
  put(4, &recordLength, 4);
  put(static_cast<size_t>(recordLength), &firstRecord, 4);
  for (size_t j = 0; j < presentNodes.size(); ++j) {
    // The six doubles, 48 bytes, start 4 bytes into the record, so a record needs at least 52
    // bytes. With length 128 and firstRecord = 3 the first node's values are at byte 260.
    const size_t at = static_cast<size_t>(recordLength) * (static_cast<size_t>(firstRecord) - 1 + j);
    put(at + 4, presentNodes[j].data(), 48);
  }
  return bytes;
}

bool ModelBuilder::Write(const std::string& stem) const {
  // The extension is simply appended to the stem, whose folder has to exist. Writing stops at the
  // first failure, and files written before it stay on disk.
  if (!mas_.Write(stem + ".MAS")) return false;
  for (const auto& [ext, store] : stores_)
    if (!store->Write(stem + ext)) return false;
  return WriteModelFiles(stem);
}

}  // namespace testkit
