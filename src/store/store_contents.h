// The contents of the store files 2 to 18: every field the module reads or
// writes, under its name and type, as field numbers of the store calls
// (field 1 is the record's key word, nonzero when the record is present).
// Store layer; the count readers (store_contents.cpp) call the record store
// only, and clamp each count to its stated maximum and to the record's fields.
#ifndef TAVA_STORE_STORE_CONTENTS_H
#define TAVA_STORE_STORE_CONTENTS_H

#include <cstdint>

#include "store/store.h"

namespace tava {

// Geometry of an open store (the file is opened on this first use): fields per
// record in the callers' numbering (.MAS: one less, its key is caller field 0)
// and the largest key. 0 for an unregistered or refused file.
int32_t GetStoreFieldCount(int32_t store);
int32_t GetStoreCapacity(int32_t store);

// A bound at or beyond this magnitude is open (design variables and design
// constraints).
inline constexpr float kOpenBound = 1e30f;
constexpr bool IsOpenBound(float bound) { return bound >= kOpenBound || bound <= -kOpenBound; }

// ------------------------------------------------------ NodeStore (.NOD)
// key = node number.
namespace NodeStore {
inline constexpr int32_t kPresent = 1;             // int
inline constexpr int32_t kX = 6, kY = 7, kZ = 8;   // float
// float; analysis kind 11 tests the word for nonzero as an integer.
inline constexpr int32_t kTemperature = 9;
inline constexpr int32_t kPolynomialOrder = 10;    // int, adaptive passes
inline constexpr int32_t kNodePartCode = 28;       // int, partial-model runs
}  // namespace NodeStore
// Membership of a node in the analysed part; any other value is inside.
enum NodePartCode : int32_t { kNodeOutsidePart = 0, kNodeOnCutBoundary = 1 };

// ---------------------------------------------- RealConstantStore (.RLC)
// key = real-constant set; fields 1-4 are read together.
namespace RealConstantStore {
inline constexpr int32_t kPresent = 1;         // int
inline constexpr int32_t kConstantCount = 2;   // int n
inline constexpr int32_t kOwningGroup = 3;     // int
inline constexpr int32_t kUnused = 4;
inline constexpr int32_t kConstantLimit = 170;  // values per set at most
constexpr int32_t ConstantField(int32_t i) { return 4 + i; }  // float RC i, i = 1 .. n
}  // namespace RealConstantStore
// n clamped to the record's fields.
int32_t ReadRealConstantCount(int32_t set);

// --------------------------------------------------- MaterialStore (.MAT)
// key = material set.
namespace MaterialStore {
inline constexpr int32_t kPropertyCount = 34;
constexpr int32_t PropertyValueField(int32_t k) { return 3 * k - 1; }  // float, k = 1 .. 34
constexpr int32_t PropertyCurveField(int32_t k) { return 3 * k; }      // int temperature curve
inline constexpr int32_t kCreepLawKind = 104;  // int
inline constexpr int32_t kCreepConstantCount = 7;
constexpr int32_t CreepConstantField(int32_t c) { return 3 * c + 102; }  // float, c = 1 .. 7
// float, the six Mooney-Rivlin coefficients in order.
inline constexpr int32_t kMooneyRivlinFields[6] = {127, 128, 435, 438, 441, 444};
inline constexpr int32_t kWaterMotionTable = 156;  // int, key of the .WMT index record
inline constexpr int32_t kElasticConstantCount = 21;
constexpr int32_t ElasticConstantField(int32_t c) { return 3 * c + 156; }  // float, upper triangle by rows
inline constexpr int32_t kPiezoelectricConstantCount = 18;
constexpr int32_t PiezoelectricConstantField(int32_t c) { return 3 * c + 219; }  // float, 6 rows of 3
inline constexpr int32_t kDielectricConstantCount = 6;
constexpr int32_t DielectricConstantField(int32_t c) { return 3 * c + 273; }  // float, upper triangle
// The two runs in which fields 2-103 and 105-128 are read.
inline constexpr int32_t kFirstRunFirst = 2, kFirstRunLast = 103;
inline constexpr int32_t kSecondRunFirst = 105, kSecondRunLast = 128;
}  // namespace MaterialStore
enum MaterialPropertyCode : int32_t { kEX = 1, kNUXY = 4, kALPX = 10, kDENS = 13 };
enum CreepLawKind : int32_t { kNoCreepLaw = 0, kClassicalPowerLaw = 1, kExponentialLaw = 2 };

// ----------------------------------------------- InertiaLoadStore (.ILC)
// key = load case 1 .. 50.
namespace InertiaLoadStore {
inline constexpr int32_t kLoadCaseLimit = 50;
inline constexpr int32_t kPresent = 1;                 // int
inline constexpr int32_t kInertiaLoadDigits = 3;       // int digit code: digit d = vector d present
inline constexpr int32_t kRotationalLoadFlag = 9;      // int, rotational loads with time curves
inline constexpr int32_t kGravityCurve = 10, kOmegaCurve = 11, kDomegaCurve = 12, kCgomegaCurve = 13,
                         kDcomegaCurve = 14;           // int time curves
inline constexpr int32_t kVectorCount = 7;
// float component c (1 .. 3) of vector d (InertiaLoadKind 1 .. 7): fields 15-35.
constexpr int32_t VectorField(int32_t d, int32_t c) { return 15 + 3 * (d - 1) + (c - 1); }
// int time curve of base acceleration component c (1 .. 3): fields 36-38.
constexpr int32_t BaseAccelerationCurveField(int32_t c) { return 35 + c; }
}  // namespace InertiaLoadStore
enum InertiaLoadKind : int32_t {
  kLinearAcceleration = 1,
  kAngularVelocity = 2,
  kAngularAcceleration = 3,
  kGlobalAngularVelocity = 4,
  kGlobalAngularAcceleration = 5,
  kInertialFrameOrigin = 6,
  kBaseAcceleration = 7,
};

// ------------------------------------------------- RestraintStore (.DSP)
// key = restrained node; degrees of freedom d = 1 .. 6 (UX, UY, UZ, RX, RY, RZ).
namespace RestraintStore {
inline constexpr int32_t kPresent = 1;             // int
inline constexpr int32_t kSystem = 2;              // int, coordinate system of set 1
inline constexpr int32_t kDofDigits = 3;           // int digit code of set 1
constexpr int32_t ValueField(int32_t d) { return 3 + d; }   // float prescribed value, set 1
inline constexpr int32_t kSelectedDofDigits = 18;  // int, reactions asked for
constexpr int32_t CurveField(int32_t d) { return 35 + d; }  // int time curve, set 1
inline constexpr int32_t kExtraSetCount = 70;      // int m
// Extra set a = 1 .. m.
constexpr int32_t ExtraSystemField(int32_t a) { return 71 + 14 * (a - 1); }      // int
constexpr int32_t ExtraDofDigitsField(int32_t a) { return 72 + 14 * (a - 1); }   // int
constexpr int32_t ExtraValueField(int32_t a, int32_t d) { return 72 + d + 14 * (a - 1); }  // float
constexpr int32_t ExtraCurveField(int32_t a, int32_t d) { return 78 + d + 14 * (a - 1); }  // int
}  // namespace RestraintStore
// m clamped to the extra sets that lie whole in the record.
int32_t ReadExtraRestraintSetCount(int32_t node);

// ------------------------------------------------- BeamLoadStore (.BML)
// key = element; one block of 32 fields per load case lc = 1 .. 50.
namespace BeamLoadStore {
inline constexpr int32_t kPresent = 1;  // int
inline constexpr int32_t kConcentratedLoadLimit = 5;
inline constexpr int32_t kDistributedLoadLimit = 3;
constexpr int32_t LoadCaseBase(int32_t lc) { return 32 * (lc - 1); }
// Concentrated load k = 1 .. 5.
constexpr int32_t ConcentratedCodeField(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 3 * k - 1; }  // int
constexpr int32_t ConcentratedPositionField(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 3 * k; }  // float, of the length
constexpr int32_t ConcentratedValueField(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 3 * k + 1; }  // float
constexpr int32_t ConcentratedCountField(int32_t lc) { return LoadCaseBase(lc) + 17; }  // int
// Distributed load k = 1 .. 3.
constexpr int32_t DistributedCodeField(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 5 * k + 13; }  // int
constexpr int32_t DistributedX1Field(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 5 * k + 14; }    // float
constexpr int32_t DistributedP1Field(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 5 * k + 15; }    // float
constexpr int32_t DistributedX2Field(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 5 * k + 16; }    // float
constexpr int32_t DistributedP2Field(int32_t lc, int32_t k) { return LoadCaseBase(lc) + 5 * k + 17; }    // float
constexpr int32_t DistributedCountField(int32_t lc) { return LoadCaseBase(lc) + 33; }  // int
}  // namespace BeamLoadStore
// The counts of load case lc, clamped to 5 and 3 and to the loads that lie
// whole in the record.
int32_t ReadConcentratedBeamLoadCount(int32_t element, int32_t lc);
int32_t ReadDistributedBeamLoadCount(int32_t element, int32_t lc);

// ------------------------------------------------- NodeListStore (.SUB)
// key = list.
namespace NodeListStore {
inline constexpr int32_t kInUse = 1;      // int
inline constexpr int32_t kNodeCount = 2;  // int n
constexpr int32_t NodeField(int32_t i) { return 10 + i; }  // int node i = 1 .. n
}  // namespace NodeListStore
int32_t ReadNodeListCount(int32_t list);

// ------------------------------------------ InitialConditionStore (.INI)
// key = node; kind 1 displacement, 2 velocity, 3 acceleration.
namespace InitialConditionStore {
inline constexpr int32_t kPresent = 1;
enum Kind : int32_t { kDisplacement = 1, kVelocity = 2, kAcceleration = 3 };
constexpr int32_t FlagField(int32_t kind) { return 3 + 7 * (kind - 1); }                   // int: 3, 10, 17
constexpr int32_t ValueField(int32_t kind, int32_t c) { return FlagField(kind) + c; }      // float, c = 1 .. 3
}  // namespace InitialConditionStore

// ----------------------------------------------- CurveTableStore (.ITC)
// A table: the key is a row, the field a column; a curve owns the column
// pair (c, c + 1).
namespace CurveTableStore {
inline constexpr int32_t kTimeCurveLimit = 100;         // curves 1 .. 100
inline constexpr int32_t kTemperatureCurveFirst = 101;  // curves 101 .. 200
inline constexpr int32_t kTemperatureCurveLast = 200;
inline constexpr int32_t kMaterialCurveLimit = 200;     // columns 402 .. 800
inline constexpr int32_t kAxisymmetricCurveLimit = 25;  // columns 802 .. 850 and so on
// Rows.
inline constexpr int32_t kCurveNumberRow = 1;           // int, nonzero = defined
inline constexpr int32_t kPointCountRow = 2;            // int
inline constexpr int32_t kMaterialCurveKindRow = 3;     // int, material curves
inline constexpr int32_t kReferenceTemperatureRow = 4;  // float, material curves
constexpr int32_t PointRow(int32_t j) { return 10 + j; }  // float abscissa in c, ordinate in c + 1
}  // namespace CurveTableStore
// Column of time curve t = 1 .. 100 and temperature curve 101 .. 200.
constexpr int32_t CurveColumn(int32_t curve) { return 2 * curve; }
constexpr int32_t MaterialCurveColumn(int32_t m) { return 400 + 2 * m; }           // m = 1 .. 200
constexpr int32_t AngleLoadCurveColumn(int32_t j) { return 800 + 2 * j; }          // j = 1 .. 25
constexpr int32_t SineCoefficientCurveColumn(int32_t j) { return 850 + 2 * j; }    // j = 1 .. 25
constexpr int32_t CosineCoefficientCurveColumn(int32_t j) { return 900 + 2 * j; }  // j = 1 .. 25
enum MaterialCurveKind : int32_t { kNonlinearElasticCurve = 1, kPlasticCurve = 2 };
// Row 1 of the column nonzero; whatever the other rows hold, 0 is undefined.
bool IsCurveDefined(int32_t column);
// The point count of the curve in column, clamped to the rows of the table.
int32_t ReadCurvePointCount(int32_t column);

// ------------------------------------------------ ConstraintStore (.ICT)
// Odd keys: a coupled-degree-of-freedom set with point-constraint blocks.
namespace CoupledSetRecord {
inline constexpr int32_t kPresent = 1, kSetNumber = 2, kDof = 3;  // int; dof 1 .. 6
inline constexpr int32_t kNodeCount = 4;                          // int, at most 9
inline constexpr int32_t kNodeLimit = 9;
constexpr int32_t NodeField(int32_t i) { return 4 + i; }          // int, node 1 is the master
inline constexpr int32_t kSystem = 14;                            // int
// Point-constraint block of kind k = 1 .. 3: set, type, node count, nodes.
inline constexpr int32_t kPointBlockFields = 20;
constexpr int32_t PointSetField(int32_t k) { return 20 * k + 1; }
constexpr int32_t PointTypeField(int32_t k) { return 20 * k + 2; }
constexpr int32_t PointNodeCountField(int32_t k) { return 20 * k + 3; }
constexpr int32_t PointNodeField(int32_t k, int32_t i) { return 20 * k + 3 + i; }
}  // namespace CoupledSetRecord
// Even keys: a constraint equation.
namespace ConstraintEquationRecord {
inline constexpr int32_t kPresent = 1, kSetNumber = 2;  // int
inline constexpr int32_t kRightHandSide = 3;            // float
inline constexpr int32_t kTermCount = 4;                // int, at most 10
inline constexpr int32_t kTermLimit = 10;
constexpr int32_t TermNodeField(int32_t j) { return 5 + 3 * (j - 1); }         // int
constexpr int32_t TermDofField(int32_t j) { return 6 + 3 * (j - 1); }          // int
constexpr int32_t TermCoefficientField(int32_t j) { return 7 + 3 * (j - 1); }  // float
inline constexpr int32_t kSystem = 35;                  // int
}  // namespace ConstraintEquationRecord
int32_t ReadCoupledNodeCount(int32_t key);
// Nodes of point-constraint block k, clamped to the block's 17 node fields.
int32_t ReadPointConstraintNodeCount(int32_t key, int32_t k);
int32_t ReadConstraintTermCount(int32_t key);

// -------------------------------------------- DesignVariableStore (.DVA)
// key = element; variable j = 1 .. count.
namespace DesignVariableStore {
inline constexpr int32_t kPresent = 1;
inline constexpr int32_t kVariableCount = 2;  // int, at most 6
inline constexpr int32_t kVariableLimit = 6;
constexpr int32_t CodeField(int32_t j) { return 2 + j; }         // int DesignVariableCode
constexpr int32_t GroupField(int32_t j) { return 8 + j; }        // int element group
constexpr int32_t LowerBoundField(int32_t j) { return 14 + j; }  // float
constexpr int32_t UpperBoundField(int32_t j) { return 20 + j; }  // float
}  // namespace DesignVariableStore
enum DesignVariableCode : int32_t { kAREA = 1, kT = 2, kBETA = 3, kIZZ = 4, kIYY = 5, kIXX = 6, kB = 7, kH = 8 };
int32_t ReadDesignVariableCount(int32_t element);

// ------------------- NodalDesignConstraintStore (.ONC), ElementDesignConstraintStore (.OEC)
// key = constraint; component c: .ONC 1 .. 6 (UX .. ROTZ), .OEC 1 .. 8
// (weight, SXX, SYY, SZZ, SXY, SXZ, SYZ, VON).
namespace DesignConstraintStore {
inline constexpr int32_t kNodeOrElement = 1;       // int
inline constexpr int32_t kComponentDigits = 2;     // int digit code
inline constexpr int32_t kSecondNodeOrLocation = 3;  // int; .ONC 0 = no second node
inline constexpr int32_t kNodalComponentCount = 6;
inline constexpr int32_t kElementComponentCount = 8;
constexpr int32_t LowerBoundField(int32_t c) { return 3 * c + 3; }     // float
constexpr int32_t UpperBoundField(int32_t c) { return 3 * c + 4; }     // float
constexpr int32_t LoadConditionField(int32_t c) { return 3 * c + 5; }  // int
}  // namespace DesignConstraintStore

// ---------------------------------------- DynamicResponseStore (.DYN)
// Preset to 500 records of 32 fields.
namespace DynamicResponseStore {
inline constexpr int32_t kPresetCapacity = 500, kPresetFieldCount = 32;
inline constexpr int32_t kKindRecord = 1, kKindField = 2;  // int; above 5 the pass ends early
constexpr int32_t CurveSelectionRecord(int32_t t) { return 250 + t; }
inline constexpr int32_t kCurveSelectionFields[4] = {1, 2, 3, 5};  // int
}  // namespace DynamicResponseStore

// --------------------------------------------- WaterMotionStore (.WMT)
namespace WaterMotionStore {
inline constexpr int32_t kDataRecordKey = 1;  // int, in the index record
inline constexpr int32_t kValueCount = 151;   // WaterMotionData
constexpr int32_t ValueField(int32_t i) { return 10 + i; }  // float W(i), fields 11 .. 161
}  // namespace WaterMotionStore

// --------------------------------------------- BondCouplingStore (.JB2)
// key = set.
namespace BondCouplingStore {
inline constexpr int32_t kSetNumber = 1;      // int, nonzero = present
inline constexpr int32_t kKind = 2;           // int BondCouplingKind
inline constexpr int32_t kNodeCount = 3;      // int, nodes besides the reference node
inline constexpr int32_t kReferenceNode = 5;  // int
constexpr int32_t NodeField(int32_t i) { return 5 + i; }
}  // namespace BondCouplingStore
enum BondCouplingKind : int32_t { kPTP = 1, kPTC = 2, kPTS = 3 };
int32_t ReadBondNodeCount(int32_t set);

// -------------------------------------------- MeshNodeListStore (.MSH)
namespace MeshNodeListStore {
inline constexpr int32_t kFirstListKey = 401;
inline constexpr int32_t kInUse = 1, kNodeCount = 2;       // int
constexpr int32_t NodeField(int32_t i) { return 2 + i; }  // int node i = 1 .. n
}  // namespace MeshNodeListStore
int32_t ReadMeshNodeListCount(int32_t list);

}  // namespace tava

#endif  // TAVA_STORE_STORE_CONTENTS_H
