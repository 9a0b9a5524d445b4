// Inertia loads formed ahead: InertiaLoadBatch forms the inertia loads of a
// run of elements on worker threads (fetch, density, mass kernel, mass times
// accelerations; beams and elbows through their own routines), each kept per
// element, for the load-case builder to add in element order on the calling
// thread. An element whose forming would stop, warn, report or read the
// record store is left to the builder's sequential path.
// MassPropertiesBatch does the same for the element masses and points of the
// mass properties. Loads-and-mass layer; calls the worker threads of run/.
#ifndef TAVA_LOADS_INERTIA_BATCH_H
#define TAVA_LOADS_INERTIA_BATCH_H

#include <cstdint>
#include <functional>
#include <vector>

#include "loads/loads.h"

namespace tava {

// Elements formed ahead at a time, so that their kept additions stay within
// some 64 MB whatever the model's largest element.
int32_t InertiaBatchElements();

// The ElementLoad columns 1 and 2 and the end forces of a beam, pipe or
// elbow, and the beam routine's answer (1: the element is skipped).
struct FormedBeamInertia {
  FormedBeamInertia() : Answer(0), Columns{}, EndForces{}, Nodes{} {}
  // Every field left to the routine that forms it (no clearing first).
  struct Unfilled {};
  explicit FormedBeamInertia(Unfilled) {}
  int32_t Answer;
  double Columns[12];
  float EndForces[12];
  int32_t Nodes[2];  // the global nodes of columns 1 and 2
};

class InertiaLoadBatch {
 public:
  // Forms the loads of elements first .. last of load case lc (inertia code
  // code) in a pass of order `order`; beams, pipes and elbows through their
  // own routines when beamRoutines, else as AddElementInertiaLoads takes
  // them. The current element of the calling thread is left to be fetched
  // afresh.
  // callerFirst, when given, runs on the calling thread while the worker
  // threads begin forming (the caller's writes of the previous batch).
  void Form(int32_t order, int32_t lc, int32_t code, int32_t first, int32_t last, bool beamRoutines = true,
            const std::function<void()>& callerFirst = {});

  // Element e's additions (count set), or null when the element is left to
  // the sequential path or is a beam, pipe or elbow.
  const InertiaAddition* Additions(int32_t e, int32_t& count) const;
  // Element e's beam or elbow result, or null when left to the sequential path.
  const FormedBeamInertia* Beam(int32_t e) const;

  // When every element of the batch was formed into additions (or has no
  // load), adds them all as element by element would, on worker threads that
  // each own a range of nodes and take its additions in element order;
  // false, adding nothing, when some element is the sequential path's.
  // beamColumns: beam and elbow results are added too, as
  // AssembleElementLoad adds their two columns (the caller has made sure that
  // no span load of these elements comes before, that the vector is
  // node-ordered without the asymmetric part and that there is no reference
  // system).
  bool AddAll(bool beamColumns = false);

  // Blocks of elements: the batch's elements in blocks of BlockElements().
  int32_t BlockCount() const { return static_cast<int32_t>(summaries_.size()); }
  static int32_t BlockElements();
  // The end-force records of block b, when every element of it is a beam or
  // elbow result that the element loop keeps (so that each writes a
  // record); null, count 0, otherwise.
  const EndForceRecord* BlockRecords(int32_t b, int32_t& count) const;

 private:
  enum ItemKind : int8_t { kLeftToCaller, kNoLoad, kNodal, kBeamResult };
  struct Item {
    ItemKind Kind = kLeftToCaller;
    int32_t Block = 0;
    int32_t First = 0, Count = 0;  // additions, or the beam result at First
  };
  const Item* Find(int32_t e) const;
  void FormBlock(int32_t block, int32_t order, int32_t lc, int32_t code, bool beamRoutines);
  int32_t first_ = 0, last_ = -1;
  std::vector<Item> items_;
  std::vector<std::vector<InertiaAddition>> additions_;  // per block of elements
  std::vector<std::vector<FormedBeamInertia>> beams_;    // per block
  // Per block: the lowest and highest node of its additions, and whether
  // every element of it has additions or no load.
  struct BlockSummary {
    int32_t LowestNode = 0, HighestNode = -1;
    bool Plain = true;
    bool Beams = false;        // some element of it is a beam or elbow result
    bool BeamsPlain = true;    // every element has additions, no load, or a beam result
    bool AllRecords = false;   // every element is a beam result kept by the loop
  };
  std::vector<BlockSummary> summaries_;
  std::vector<std::vector<EndForceRecord>> records_;  // per block, when AllRecords
  // Adds the loads of block b to nodes low .. high, element by element.
  void AddBlockOfNodes(size_t b, bool beamColumns, int32_t low, int32_t high) const;
};

// The element masses and points of the mass properties, kept by the
// inertia loads of one load case where they are the same bit for bit
// (ElementMassRecord), so that ComputeMassProperties takes them as they are.
// Held from HoldElementMasses to the end of ComputeMassProperties or
// ReleaseElementMasses, for the model as loaded then.
void HoldElementMasses();
void ReleaseElementMasses();

// Every element's mass and the point at which the mass properties count it.
class MassPropertiesBatch {
 public:
  void Form(int32_t first, int32_t last);
  // 0: not counted, 1: counted with mass and point, -1: left to the
  // sequential path.
  int32_t Take(int32_t e, double& mass, double* point) const;
  // When the masses of every element first .. last were kept: the record of
  // first, those of the others after it; else null.
  const ElementMassRecord* AllKept() const { return all_kept_; }

 private:
  struct Item {
    int32_t State = -1;
    double Mass = 0.0;
    double Point[3] = {};
  };
  int32_t first_ = 0;
  std::vector<Item> items_;
  const ElementMassRecord* all_kept_ = nullptr;
};

// AddElementInertiaLoads of elements first .. last in element order, the
// loads formed ahead on worker threads.
void AddElementRangeInertiaLoads(int32_t order, int32_t first, int32_t last);

// The mass of the current element as the mass properties count it (into
// gTotals.ElementMass) and the point (into ElementMassPoint): false when the
// element is not counted. Leaves the current element to be fetched afresh
// when its kernel reordered it.
bool FormElementMassProperties(int32_t e);

}  // namespace tava

#endif  // TAVA_LOADS_INERTIA_BATCH_H
