// The current immediate-draw device and the recording device that stands in for a real one.
#include <algorithm>

#include "platform/render/render.h"

namespace db {

namespace {

RenderDevice* g_installed = nullptr;

// Used while no device is installed; it keeps just the latest 1024 calls.
RecordingRenderDevice& Fallback() {
  static RecordingRenderDevice device(1024);
  return device;
}

}  // namespace

// Assigning through the base reference copies the property values alone, so the kind goes through
// the constructor and passCount is set by hand. Unlike Material::Clone, the name stays unchanged.
std::shared_ptr<const Material> MaterialSnapshot(const Material& m) {
  auto copy = std::make_shared<Material>(m.kind(), m.name);
  static_cast<PropertySheet&>(*copy) = static_cast<const PropertySheet&>(m);
  copy->passCount = m.passCount;
  return copy;
}

RenderDevice& RenderDevice::Current() { return g_installed ? *g_installed : Fallback(); }

// The pointer is not owned, so the device must outlive its installation; null brings back the
// fallback.
void RenderDevice::SetCurrent(RenderDevice* device) { g_installed = device; }

void RecordingRenderDevice::Push(Call c) {
  calls_.push_back(std::move(c));
  // A limit of 0 means no limit; otherwise the oldest calls are dropped first.
  if (maxCalls_ > 0)
    while (calls_.size() > maxCalls_) calls_.pop_front();
}

void RecordingRenderDevice::SetRenderTarget(RenderTexture* target) {
  target_ = target;
  Call c;
  c.kind = CallKind::SetTarget;
  c.target = target;
  Push(std::move(c));
}

void RecordingRenderDevice::ClearRenderTarget(bool clearDepth, bool clearColour, Rgba colour) {
  Call c;
  c.kind = CallKind::Clear;
  c.target = target_;
  c.clearDepth = clearDepth;
  c.clearColour = clearColour;
  c.colour = colour;
  // These per-target figures are kept apart from calls_, so they survive the trimming in Push. A
  // depth-only clear is recorded as a call but leaves them alone.
  if (clearColour) {
    clears_[target_] = colour;
    drawsSinceClear_[target_] = 0;
  }
  Push(std::move(c));
}

void RecordingRenderDevice::DrawMeshNow(const Mesh& mesh, const Material& material, int pass,
                                        const Matrix2D& transform) {
  Call c;
  c.kind = CallKind::DrawMesh;
  c.target = target_;
  c.mesh = std::make_shared<const Mesh>(mesh);
  c.material = MaterialSnapshot(material);
  c.pass = pass;
  c.transform = transform;
  // A target with no entry yet starts from 0, so draws made before any clear are counted too. With
  // no target set, the null key is used.
  ++drawsSinceClear_[target_];
  Push(std::move(c));
}

// Counts only the calls still held, not those already dropped by the limit.
std::size_t RecordingRenderDevice::CountOf(CallKind kind) const {
  return static_cast<std::size_t>(
      std::count_if(calls_.begin(), calls_.end(), [kind](const Call& c) { return c.kind == kind; }));
}

// out is left untouched when the target has had no colour clear.
bool RecordingRenderDevice::LastClearColour(const RenderTexture* target, Rgba& out) const {
  auto it = clears_.find(target);
  if (it == clears_.end()) return false;
  out = it->second;
  return true;
}

int RecordingRenderDevice::DrawsSinceClear(const RenderTexture* target) const {
  auto it = drawsSinceClear_.find(target);
  return it == drawsSinceClear_.end() ? 0 : it->second;
}

void RecordingRenderDevice::Reset() {
  target_ = nullptr;
  calls_.clear();
  clears_.clear();
  drawsSinceClear_.clear();
}

}  // namespace db
