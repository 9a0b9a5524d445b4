// Delaunay tetrahedra of random points in the unit cube, a truly unstructured
// mesh for the renumbering benchmark. DelaunayCube(pointCount, seed) meshes the
// 8 cube corners and pointCount uniform random points by incremental
// Bowyer-Watson insertion in a spatially coherent order; CubePoints gives the
// same points, node k at index k - 1.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace tava_bench {

struct TetraMesh {
  int32_t nodeCount = 0;                           // nodes 1..nodeCount
  std::vector<std::array<int32_t, 4>> tetrahedra;  // each of positive volume
};

using CubePoint = std::array<double, 3>;

// Nodes 1..8 are the cube corners, corner b at (b & 1, b >> 1 & 1, b >> 2 & 1);
// nodes 9..pointCount + 8 are the random points in the order drawn, each
// coordinate (u + 1/2) / 2^32 for one std::mt19937 draw u, so strictly inside.
inline std::vector<CubePoint> CubePoints(int32_t pointCount, uint32_t seed) {
  std::vector<CubePoint> points;
  points.reserve(static_cast<size_t>(std::max(pointCount, 0)) + 8);
  for (int32_t b = 0; b < 8; ++b) points.push_back({double(b & 1), double(b >> 1 & 1), double(b >> 2 & 1)});
  std::mt19937 random(seed);
  constexpr double kScale = 1.0 / 4294967296.0;
  for (int32_t i = 0; i < pointCount; ++i) {
    CubePoint p;
    for (double& x : p) x = (static_cast<double>(random()) + 0.5) * kScale;
    points.push_back(p);
  }
  return points;
}

namespace delaunay_detail {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "DelaunayCube: %s\n", what);
  std::abort();
}

// Six times the signed volume of (a, b, c, d): positive when d lies on the
// side of plane abc from which a, b, c turn counter-clockwise.
inline double Orient(const CubePoint& a, const CubePoint& b, const CubePoint& c, const CubePoint& d) {
  const double bx = b[0] - a[0], by = b[1] - a[1], bz = b[2] - a[2];
  const double cx = c[0] - a[0], cy = c[1] - a[1], cz = c[2] - a[2];
  const double dx = d[0] - a[0], dy = d[1] - a[1], dz = d[2] - a[2];
  return bx * (cy * dz - cz * dy) + by * (cz * dx - cx * dz) + bz * (cx * dy - cy * dx);
}

// Positive when p lies strictly inside the circumsphere of the positive
// tetrahedron (a, b, c, d). All points are taken relative to a first.
inline double InSphere(const CubePoint& a, const CubePoint& b, const CubePoint& c, const CubePoint& d,
                       const CubePoint& p) {
  const double bx = b[0] - a[0], by = b[1] - a[1], bz = b[2] - a[2];
  const double cx = c[0] - a[0], cy = c[1] - a[1], cz = c[2] - a[2];
  const double dx = d[0] - a[0], dy = d[1] - a[1], dz = d[2] - a[2];
  const double px = p[0] - a[0], py = p[1] - a[1], pz = p[2] - a[2];
  const double bw = bx * bx + by * by + bz * bz, cw = cx * cx + cy * cy + cz * cz;
  const double dw = dx * dx + dy * dy + dz * dz, pw = px * px + py * py + pz * pz;
  // 2 x 2 minors of the x, y columns, then the 4 x 4 determinant of the rows
  // (x, y, z, w) of b, c, d, p expanded along w.
  const double bc = bx * cy - by * cx, bd = bx * dy - by * dx, bp = bx * py - by * px;
  const double cd = cx * dy - cy * dx, cp = cx * py - cy * px, dp = dx * py - dy * px;
  const double cdp = cd * pz - cp * dz + dp * cz;
  const double bdp = bd * pz - bp * dz + dp * bz;
  const double bcp = bc * pz - bp * cz + cp * bz;
  const double bcd = bc * dz - bd * cz + cd * bz;
  const double det = -bw * cdp + cw * bdp - dw * bcp + pw * bcd;
  return -det;
}

// Face i of a tetrahedron, opposite vertex i, ordered so that vertex i lies
// on its positive side.
constexpr int kFace[4][3] = {{2, 1, 3}, {0, 2, 3}, {1, 0, 3}, {0, 1, 2}};

struct Tet {
  std::array<int32_t, 4> v;  // point indices; v[0] < 0 marks a free slot
  std::array<int32_t, 4> n;  // n[i]: the tetrahedron across face i, -1 on the hull
};

class Mesher {
 public:
  explicit Mesher(std::vector<CubePoint> points, uint32_t seed) : points_(std::move(points)), walkState_(seed | 1u) {}

  void Run() {
    StartWithCube();
    const int32_t count = static_cast<int32_t>(points_.size());
    vertexMark_.assign(points_.size(), 0);
    for (int32_t p : InsertionOrder(count)) Insert(p);
  }

  int64_t Repairs() const { return repairs_; }

  TetraMesh Result() const {
    TetraMesh mesh;
    mesh.nodeCount = static_cast<int32_t>(points_.size());
    mesh.tetrahedra.reserve(tets_.size() - free_.size());
    std::vector<uint8_t> used(points_.size(), 0);
    for (const Tet& t : tets_) {
      if (t.v[0] < 0) continue;
      if (!(Orient(points_[t.v[0]], points_[t.v[1]], points_[t.v[2]], points_[t.v[3]]) > 0)) {
        Fail("a tetrahedron of the result has no positive volume");
      }
      mesh.tetrahedra.push_back({t.v[0] + 1, t.v[1] + 1, t.v[2] + 1, t.v[3] + 1});
      for (int32_t v : t.v) used[v] = 1;
    }
    if (std::find(used.begin(), used.end(), 0) != used.end()) Fail("a point is in no tetrahedron");
    return mesh;
  }

 private:
  struct BoundaryFace {
    int32_t inner, face, outer, outerFace;  // outer < 0 on the hull
  };

  // The cube split into six tetrahedra around its diagonal from corner 0 to
  // corner 7; it is Delaunay, all eight corners lying on one sphere.
  void StartWithCube() {
    const int32_t path[7] = {1, 3, 2, 6, 4, 5, 1};
    for (int32_t k = 0; k < 6; ++k) {
      Tet t{{0, path[k], path[k + 1], 7}, {-1, -1, -1, -1}};
      if (Orient(points_[0], points_[path[k]], points_[path[k + 1]], points_[7]) < 0) std::swap(t.v[1], t.v[2]);
      tets_.push_back(t);
    }
    for (int32_t a = 0; a < 6; ++a) {
      for (int32_t b = 0; b < 6; ++b) {
        if (a == b) continue;
        for (int32_t i = 0; i < 4; ++i) {
          int32_t shared = 0;
          for (int32_t k = 0; k < 3; ++k) {
            const int32_t v = tets_[a].v[kFace[i][k]];
            shared += std::count(tets_[b].v.begin(), tets_[b].v.end(), v) > 0;
          }
          if (shared == 3) tets_[a].n[i] = b;
        }
      }
    }
    state_.assign(tets_.size(), 0);
    last_ = 0;
  }

  // Biased randomized rounds: the points are drawn independently, so any
  // prefix is a random sample; rounds of doubling size, each sorted along a
  // Morton curve of a 1024^3 grid, spread the points over the cube early and
  // keep consecutive points close.
  std::vector<int32_t> InsertionOrder(int32_t count) const {
    std::vector<int32_t> ends;
    for (int32_t end = count; end - 8 > 1000; end = 8 + (end - 8) / 2) ends.push_back(end);
    ends.push_back(8);
    std::reverse(ends.begin(), ends.end());
    if (ends.back() != count) ends.push_back(count);
    auto spread = [](uint64_t x) {  // the 10 low bits of x to every third bit
      x &= 0x3ff;
      x = (x | x << 16) & 0x30000ff;
      x = (x | x << 8) & 0x300f00f;
      x = (x | x << 4) & 0x30c30c3;
      x = (x | x << 2) & 0x9249249;
      return x;
    };
    std::vector<uint64_t> keys;
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(count));
    for (size_t r = 0; r + 1 < ends.size(); ++r) {
      keys.clear();
      for (int32_t p = ends[r]; p < ends[r + 1]; ++p) {
        uint64_t cell[3];
        for (int k = 0; k < 3; ++k) cell[k] = static_cast<uint64_t>(points_[p][k] * 1024.0);
        const uint64_t morton = spread(cell[0]) | spread(cell[1]) << 1 | spread(cell[2]) << 2;
        keys.push_back(morton << 32 | static_cast<uint64_t>(p));
      }
      std::sort(keys.begin(), keys.end());
      for (uint64_t key : keys) order.push_back(static_cast<int32_t>(key & 0xffffffffu));
    }
    return order;
  }

  double FaceOrient(int32_t t, int32_t i, const CubePoint& p) const {
    const Tet& tet = tets_[t];
    return Orient(points_[tet.v[kFace[i][0]]], points_[tet.v[kFace[i][1]]], points_[tet.v[kFace[i][2]]], p);
  }

  bool Encloses(int32_t t, const CubePoint& p) const {
    const Tet& tet = tets_[t];
    return InSphere(points_[tet.v[0]], points_[tet.v[1]], points_[tet.v[2]], points_[tet.v[3]], p) > 0;
  }

  // Visibility walk from the last created tetrahedron: step through any face
  // that has p strictly on its far side, the faces tried from a random one.
  int32_t Locate(const CubePoint& p) {
    int32_t t = last_, from = -1;
    const size_t limit = 4 * tets_.size() + 1000;
    for (size_t step = 0; step < limit; ++step) {
      walkState_ ^= walkState_ << 13;
      walkState_ ^= walkState_ >> 17;
      walkState_ ^= walkState_ << 5;
      const int32_t first = static_cast<int32_t>(walkState_ & 3);
      int32_t next = -1;
      for (int32_t k = 0; k < 4 && next < 0; ++k) {
        const int32_t i = (first + k) & 3;
        const int32_t across = tets_[t].n[i];
        if (across == from && across >= 0) continue;
        if (FaceOrient(t, i, p) < 0) {
          if (across < 0) Fail("a point lies outside the cube");
          next = across;
        }
      }
      if (next < 0) return t;
      from = t;
      t = next;
    }
    Fail("the walk to a point does not end");
  }

  // The tetrahedra whose circumsphere holds p, reached from the containing
  // one over faces, then cut back until p sees every boundary face strictly
  // and every vertex stays on the boundary: a cavity tetrahedron behind a
  // face that p does not see leaves the cavity, unless it is the containing
  // one (or one taken in for it), which takes in its neighbour across that
  // face instead. Fills cavity_ and boundary_.
  void Cavity(int32_t root, const CubePoint& p) {
    stamp_ += 2;
    uint32_t in = stamp_;
    const uint32_t out = stamp_ + 1;
    cavity_.assign(1, root);
    kept_.assign(1, root);
    state_[root] = in;
    for (size_t head = 0; head < cavity_.size(); ++head) {
      for (int32_t across : tets_[cavity_[head]].n) {
        if (across < 0 || state_[across] == in || state_[across] == out) continue;
        state_[across] = Encloses(across, p) ? in : out;
        if (state_[across] == in) cavity_.push_back(across);
      }
    }
    for (int32_t round = 0;; ++round) {
      if (round > 10000) Fail("no star-shaped cavity around a point");
      boundary_.clear();
      int32_t badTet = -1, badFace = -1;
      for (size_t c = 0; c < cavity_.size() && badTet < 0; ++c) {
        const int32_t t = cavity_[c];
        for (int32_t i = 0; i < 4; ++i) {
          const int32_t across = tets_[t].n[i];
          if (across >= 0 && state_[across] == in) continue;
          if (!(FaceOrient(t, i, p) > 0)) {
            badTet = t;
            badFace = i;
            break;
          }
          int32_t back = -1;
          if (across >= 0) {
            const auto& n = tets_[across].n;
            back = static_cast<int32_t>(std::find(n.begin(), n.end(), t) - n.begin());
          }
          boundary_.push_back({t, i, across, back});
        }
      }
      const bool kept = badTet >= 0 && std::find(kept_.begin(), kept_.end(), badTet) != kept_.end();
      if (badTet < 0) badTet = SwallowingTet();
      if (badTet < 0) return;
      if (kept) {
        const int32_t across = tets_[badTet].n[badFace];
        if (across < 0) Fail("a point lies on the cube");
        state_[across] = in;
        kept_.push_back(across);
      } else {
        state_[badTet] = 0;
      }
      // What stays connected to the kept tetrahedra is the new cavity.
      stamp_ += 2;
      const uint32_t oldIn = in;
      in = stamp_;
      cavity_.clear();
      for (int32_t t : kept_) {
        if (state_[t] != oldIn) continue;
        state_[t] = in;
        cavity_.push_back(t);
      }
      for (size_t head = 0; head < cavity_.size(); ++head) {
        for (int32_t across : tets_[cavity_[head]].n) {
          if (across < 0 || state_[across] != oldIn) continue;
          state_[across] = in;
          cavity_.push_back(across);
        }
      }
      ++repairs_;  // rare: only near-degenerate spheres need it
    }
  }

  // Every vertex of the cavity must stay on its boundary, or it would be
  // lost: a cavity tetrahedron, other than the kept ones, holding a vertex
  // that no boundary face has, or -1 if there is none.
  int32_t SwallowingTet() {
    ++vertexStamp_;
    for (const BoundaryFace& f : boundary_) {
      for (int32_t k = 0; k < 3; ++k) vertexMark_[tets_[f.inner].v[kFace[f.face][k]]] = vertexStamp_;
    }
    bool lost = false;
    for (int32_t t : cavity_) {
      for (int32_t v : tets_[t].v) {
        if (vertexMark_[v] == vertexStamp_) continue;
        if (std::find(kept_.begin(), kept_.end(), t) == kept_.end()) return t;
        lost = true;
      }
    }
    if (lost) Fail("a cavity swallows a point");
    return -1;
  }

  // Replaces the cavity around point p by the tetrahedra joining p to its
  // boundary faces, linked to each other through their shared edges.
  void Insert(int32_t p) {
    const CubePoint& point = points_[p];
    Cavity(Locate(point), point);
    created_.clear();
    for (const BoundaryFace& f : boundary_) {
      const Tet& inner = tets_[f.inner];
      created_.push_back({{inner.v[kFace[f.face][0]], inner.v[kFace[f.face][1]], inner.v[kFace[f.face][2]], p},
                          {-1, -1, -1, f.outer}});
    }
    for (int32_t t : cavity_) {
      tets_[t].v[0] = -1;
      free_.push_back(t);
    }
    ids_.clear();
    for (const Tet& t : created_) {
      int32_t id;
      if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        tets_[id] = t;
      } else {
        id = static_cast<int32_t>(tets_.size());
        tets_.push_back(t);
        state_.push_back(0);
      }
      ids_.push_back(id);
    }
    // Each edge of the cavity boundary is met by exactly two new faces; an
    // open-addressing table on the edge pairs them.
    size_t size = 64;
    while (size < 4 * created_.size()) size *= 2;
    if (edgeKey_.size() < size) {
      edgeKey_.assign(size, 0);
      edgeAt_.resize(size);
    }
    const int shift = 64 - std::countr_zero(size);
    touched_.clear();
    for (size_t k = 0; k < created_.size(); ++k) {
      const BoundaryFace& f = boundary_[k];
      const int32_t id = ids_[k];
      if (f.outer >= 0) tets_[f.outer].n[f.outerFace] = id;
      const auto& v = tets_[id].v;
      for (int32_t i = 0; i < 3; ++i) {  // face i holds p and the edge of the other two
        const int32_t a = v[(i + 1) % 3], b = v[(i + 2) % 3];
        const uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint64_t>(std::max(a, b));
        size_t slot = static_cast<size_t>((key * 0x9e3779b97f4a7c15u) >> shift);
        while (edgeKey_[slot] != 0 && edgeKey_[slot] != key) slot = (slot + 1) & (size - 1);
        if (edgeKey_[slot] == 0) {
          edgeKey_[slot] = key;
          edgeAt_[slot] = {id, i};
          touched_.push_back(slot);
          continue;
        }
        const auto [other, otherFace] = edgeAt_[slot];
        if (other < 0) Fail("the boundary of a cavity is not a closed surface");
        tets_[id].n[i] = other;
        tets_[other].n[otherFace] = id;
        edgeAt_[slot].first = -1;
      }
    }
    for (size_t slot : touched_) {
      if (edgeAt_[slot].first >= 0) Fail("the boundary of a cavity is not a closed surface");
      edgeKey_[slot] = 0;
    }
    last_ = ids_.back();
  }

  std::vector<CubePoint> points_;
  std::vector<Tet> tets_;
  std::vector<int32_t> free_;
  std::vector<uint32_t> state_;  // cavity marks, compared with stamp_
  std::vector<uint32_t> vertexMark_;
  std::vector<int32_t> cavity_, kept_, ids_;
  std::vector<BoundaryFace> boundary_;
  std::vector<Tet> created_;
  std::vector<uint64_t> edgeKey_;  // 0 for a free slot: no edge joins point 0 to itself
  std::vector<std::pair<int32_t, int32_t>> edgeAt_;  // tetrahedron and face, -1 once paired
  std::vector<size_t> touched_;
  uint32_t stamp_ = 0, vertexStamp_ = 0;
  int64_t repairs_ = 0;
  uint32_t walkState_;
  int32_t last_ = 0;
};

}  // namespace delaunay_detail

// The Delaunay tetrahedra of CubePoints(pointCount, seed): nodeCount is
// pointCount + 8 and the tetrahedra fill the cube exactly. The same arguments
// give the same mesh; a broken invariant stops the program with a message.
inline TetraMesh DelaunayCube(int32_t pointCount, uint32_t seed) {
  if (pointCount < 0 || pointCount > 100000000) delaunay_detail::Fail("the point count is out of range");
  delaunay_detail::Mesher mesher(CubePoints(pointCount, seed), seed);
  mesher.Run();
  return mesher.Result();
}

}  // namespace tava_bench
