// The test kit's model builder: writes a whole problem (the .MAS run options,
// the model files .NOD .EGR .ELE .MAT .RLC .DSP .CSY .LOD .PSR .SL1 .SL2 and any
// further keyed store) under one path stem, from the file formats alone. It
// shares no code with the module; the mesh generators are in meshes.h.
//
// Numbering: model-file words are counted from 0 as the file layouts give
// them (w0 is the key); store fields are counted from 1 (field f = word f - 1).
// .MAS fields are given in the callers' numbering (r, f): stored field f + 1.
#ifndef TAVA_TESTKIT_MODEL_BUILDER_H
#define TAVA_TESTKIT_MODEL_BUILDER_H

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testkit/store_file.h"

namespace testkit {

// Geometry of .MAS as the project uses it: 120 stored fields (callers' fields
// 0 .. 119), capacity 60, every record 1 .. 60 present (record k in data block k).
inline constexpr int32_t kMasFieldCount = 120;
inline constexpr int32_t kMasCapacity = 60;

// Words per record of each model file (at least 17, so that every file has
// two descriptor blocks and its key index at byte 3 x BlockSize).
inline constexpr int32_t kNodWords = 32;
inline constexpr int32_t kEgrWords = 32;
inline constexpr int32_t kEleWords = 63;
inline constexpr int32_t kDspWords = 126;
inline constexpr int32_t kMatWords = 448;
inline constexpr int32_t kRlcWords = 174;
inline constexpr int32_t kCsyWords = 64;
inline constexpr int32_t kLodWords = 471;
inline constexpr int32_t kPsrWords = 411;
inline constexpr int32_t kSl1Words = 80;
inline constexpr int32_t kSl2Words = 22;

// Load-set codes (100 x stride + base) the builder places its load blocks by
// unless told otherwise: .LOD head of 21 words and 9-word blocks, .PSR head of
// 11 words and 8-word blocks.
inline constexpr int32_t kDefaultNodalLoadSetCode = 921;
inline constexpr int32_t kDefaultPressureSetCode = 811;

// A named .MAS option: record, callers' field, and whether it is a list whose
// entry i (from 1) lies at field + i - 1.
struct MasOption {
  const char* Name;
  int32_t Record;
  int32_t Field;
  bool IsList;
};
// The builder's table of option names (a subset of the run options).
const std::vector<MasOption>& MasOptionTable();

// Material property numbers of .MAT (property k at word 3k - 2).
enum MaterialProperty : int32_t { kEX = 1, kNUXY = 4, kALPX = 10, kDENS = 13 };

class ModelBuilder {
 public:
  ModelBuilder();

  // ------------------------------------------------------------ .MAS
  // By name from MasOptionTable; an unknown name throws std::invalid_argument.
  void SetOption(const std::string& name, int32_t value);
  void SetOptionFloat(const std::string& name, float value);
  // Entry index (from 1) of a list option such as LoadCaseFlags.
  void SetOption(const std::string& name, int32_t index, int32_t value);
  void SetMasInt(int32_t record, int32_t field, int32_t value);
  void SetMasFloat(int32_t record, int32_t field, float value);
  int32_t MasInt(int32_t record, int32_t field) const;
  void SetTitle(const std::string& title);
  StoreFileWriter& Mas() { return mas_; }

  // ------------------------------------------------------------ nodes
  void AddNode(int32_t node, double x, double y, double z);
  bool HasNode(int32_t node) const;
  int32_t HighestNode() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t NodeCount() const { return node_count_; }
  std::array<float, 3> NodeCoordinates(int32_t node) const;

  // ------------------------------------------------------------ groups
  // words: GroupRecord words 2 .. 9 (word 4 is the formulation word).
  void AddGroup(int32_t group, int32_t type, const std::array<int32_t, 8>& words = {});
  bool HasGroup(int32_t group) const { return groups_.count(group) != 0; }

  // ------------------------------------------------------------ elements
  struct ElementSets {
    int32_t Material = 1;
    int32_t RealSet = 0;
    int32_t System = 0;
    int32_t Selection = 0;  // w62 (-1 selects in partial-model runs)
  };
  void AddElement(int32_t element, int32_t group, const std::vector<int32_t>& nodes, const ElementSets& sets);
  void AddElement(int32_t element, int32_t group, const std::vector<int32_t>& nodes) {
    AddElement(element, group, nodes, ElementSets{});
  }
  int32_t HighestElement() const { return static_cast<int32_t>(elements_.size()); }
  int32_t ElementCount() const { return element_count_; }
  // The node list of an element (empty when absent).
  std::vector<int32_t> ElementNodes(int32_t element) const;
  // Reserves room for n nodes and m elements (large meshes).
  void Reserve(int64_t nodes, int64_t elements, int64_t elementNodes);

  // ------------------------------------------------------------ properties
  void AddMaterial(int32_t material, float ex, float nuxy, float dens, float alpx = 0.0f);
  void SetMaterialProperty(int32_t material, int32_t property, float value);
  // A real-constant set owned by element group `group` (field 3).
  void AddRealConstants(int32_t set, const std::vector<float>& values, int32_t group = 1);
  // Restraint set 1: digit code (digits 1-6 = UX .. RZ), prescribed values.
  void AddRestraint(int32_t node, int32_t code, const std::array<float, 6>& values = {}, int32_t system = 0);
  // An extra restraint set of a restrained node (the count in w69 follows).
  void AddRestraintSet(int32_t node, int32_t system, int32_t code, const std::array<float, 6>& values,
                       const std::array<int32_t, 6>& curves = {});
  // The time curves of restraint set 1 (.DSP words 35 .. 40, one per DOF) of
  // a restrained node.
  void SetRestraintCurves(int32_t node, const std::array<int32_t, 6>& curves);
  // type 1 Cartesian, 2 spherical, 3 cylindrical; frame: nine direction
  // cosines and the origin.
  void AddCoordinateSystem(int32_t system, int32_t type, const std::array<double, 12>& frame);

  // ------------------------------------------------------------ loads
  // Nodal load of load case lc placed by the nodal load-set code: digit code
  // (digit d set = value d given) and seven values.
  void AddNodalLoad(int32_t node, int32_t loadCase, int32_t code, const std::array<float, 7>& values,
                    int32_t blockWord0 = 0);
  // Pressure block of load case lc placed by the pressure load-set code:
  // digit code (digit f = load direction of face f), seven raw value words.
  void AddPressure(int32_t element, int32_t loadCase, int32_t code, const std::array<float, 7>& values);
  // The same with the six face values and the coordinate-system label of the
  // directional loads, which the block's seventh word holds as an integer.
  void AddPressure(int32_t element, int32_t loadCase, int32_t code, const std::array<float, 6>& faceValues,
                   int32_t system);
  // Load-set codes (also written to .MAS (3,49) and (3,11)).
  void SetNodalLoadSetCode(int32_t code);
  void SetPressureSetCode(int32_t code);
  int32_t NodalLoadSetCode() const { return nodal_set_code_; }
  int32_t PressureSetCode() const { return pressure_set_code_; }
  // Word at which the block of load case lc starts.
  static int32_t LoadSetWord(int32_t code, int32_t loadCase);

  // Beam span loads of load case lc in .BML (key = element; a block of 32
  // fields per case from field 32 (lc - 1)): concentrated load slot 1 .. 5
  // (code, position as a fraction of the length from node I, value) and
  // distributed load slot 1 .. 3 (code, X1, P1, X2, P2). The case's count
  // field follows the highest slot given. Elements 1 .. kBmlCapacity.
  static constexpr int32_t kBmlFields = 32 * 50 + 1;
  static constexpr int32_t kBmlCapacity = 4000;
  void AddBeamPointLoad(int32_t element, int32_t loadCase, int32_t slot, int32_t code, float position, float value);
  void AddBeamDistributedLoad(int32_t element, int32_t loadCase, int32_t slot, int32_t code, float x1, float p1,
                              float x2, float p2);

  // ------------------------------------------------------------ extra nodes
  // A .SL1 source of kind 3 or 4: position, mode (1 or 2), digit code, the
  // word passed on (w7), the word of each set digit (w8), a value per digit
  // (w10-w15) and its link id (w16).
  void AddExtraNodeSource(int32_t key, int32_t kind, const std::array<float, 3>& xyz, int32_t mode, int32_t code,
                          int32_t passedOn, int32_t digitWord, const std::array<float, 6>& values, int32_t linkId);
  // A .SL2 record: its nodes (w2 ..), count w11, w14 (10 = not linked to
  // kinds 3 and 4), the link id for kinds 3 and 4 (w20) and for kinds 5 and 7 (w21).
  void AddLinkedNodes(int32_t key, const std::vector<int32_t>& nodes, int32_t w14, int32_t pointLinkId,
                      int32_t lineLinkId);

  // ------------------------------------------------------------ raw words
  // Any word of any model file record (ext such as ".ELE"); the record is
  // created when absent. These words are written last, over everything else.
  void SetWord(const std::string& ext, int32_t key, int32_t word, int32_t value);
  void SetWordFloat(const std::string& ext, int32_t key, int32_t word, float value);
  // A store field (from 1) of a model file, e.g. .NOD field 28.
  void SetField(const std::string& ext, int32_t key, int32_t field, int32_t value) {
    SetWord(ext, key, field - 1, value);
  }
  // Header word of a model file written as given (hostile files).
  void SetHeaderWord(const std::string& ext, int32_t word, int32_t value);
  // Key-index entry of a model file written as given (hostile files).
  void SetIndexEntry(const std::string& ext, int32_t key, int32_t block);

  // Any further keyed store (".ILC", ".BML", ".ITC", ...): created on first
  // call with the geometry given, later calls return the same writer.
  StoreFileWriter& Store(const std::string& ext, int32_t fieldCount, int32_t capacity);

  // Time curve t (1 .. 200) of the curve table .ITC (960 fields, rows 1 ..
  // 20): its number in row 1 and its point count in row 2 at field 2t, point
  // j (time, value) in row 10 + j at fields 2t and 2t + 1; at most 10 points.
  void AddTimeCurve(int32_t curve, const std::vector<std::array<float, 2>>& points);

  // ------------------------------------------- constraints and node lists
  // Store fields from 1 (field 1 the key word). .ICT odd key: a coupled-DOF
  // set (set number, DOF, member nodes, system in field 14).
  void AddCoupledSet(int32_t key, int32_t set, int32_t dof, const std::vector<int32_t>& nodes, int32_t system = 0);
  // .ICT odd key: point-constraint block b = 1 .. 3 (fields 20b + 1 ..).
  void AddPointConstraint(int32_t key, int32_t block, int32_t set, int32_t type, const std::vector<int32_t>& nodes);
  // .ICT even key: a constraint equation of (node, DOF, coefficient) terms.
  struct EquationTerm {
    int32_t Node;
    int32_t Dof;
    float Coefficient;
  };
  void AddConstraintEquation(int32_t key, int32_t set, float rightHandSide, const std::vector<EquationTerm>& terms,
                             int32_t system = 0);
  // .SUB node list (count in field 2, nodes from field 11).
  void AddNodeList(int32_t key, const std::vector<int32_t>& nodes);
  // .MSH node list, key 401 or above (count in field 2, nodes from field 3).
  void AddMeshNodeList(int32_t key, const std::vector<int32_t>& nodes);
  // .JB2 bond coupling: kind (field 2), node count (3), reference node (5), nodes (6 ..).
  void AddBondCoupling(int32_t key, int32_t kind, int32_t reference, const std::vector<int32_t>& nodes);

  // Writes every file under the stem (stem + ext); false on a write failure.
  bool Write(const std::string& stem) const;

 private:
  struct NodeRow {
    float X = 0, Y = 0, Z = 0;
    bool Present = false;
  };
  struct ElementRow {
    int32_t Group = 0;
    ElementSets Sets;
    int64_t FirstNode = 0;
    int32_t NodeCount = 0;
    bool Present = false;
  };
  struct FileExtras {
    std::map<int32_t, std::map<int32_t, int32_t>> Words;  // key -> word -> value
    std::map<int32_t, int32_t> Header;
    std::map<int32_t, int32_t> Index;
  };
  using SparseFile = std::map<int32_t, std::vector<int32_t>>;  // key -> words

  std::vector<int32_t>& SparseRecord(SparseFile& file, int32_t key, int32_t words);
  bool WriteModelFiles(const std::string& stem) const;

  StoreFileWriter mas_;
  std::vector<NodeRow> nodes_;  // node n at n - 1
  int32_t node_count_ = 0;
  std::map<int32_t, std::vector<int32_t>> groups_;  // 9 words (w1 .. w9)
  std::vector<ElementRow> elements_;
  std::vector<int32_t> element_nodes_;
  int32_t element_count_ = 0;
  SparseFile materials_, real_constants_, restraints_, systems_, nodal_loads_, pressures_;
  std::map<std::string, FileExtras> extras_;
  std::map<std::string, std::unique_ptr<StoreFileWriter>> stores_;
  int32_t nodal_set_code_ = kDefaultNodalLoadSetCode;
  int32_t pressure_set_code_ = kDefaultPressureSetCode;
};

// The boundary displacements of a partial model's cut nodes (.LCD): record
// length L in word 1, the first node record K at byte L, then one record per
// present node (in ascending node order) from record K on, its six float64
// displacements 4 bytes in.
std::vector<uint8_t> BoundaryDisplacementFile(int32_t recordLength, int32_t firstRecord,
                                              const std::vector<std::array<double, 6>>& presentNodes);

}  // namespace testkit

#endif  // TAVA_TESTKIT_MODEL_BUILDER_H
