/*
 * Turns clears and mesh draws into commands that either run at once on the current device or, in
 * deferred mode, wait in order until Run. Both entry points ignore a null target and pass through
 * Push, which picks between the two modes.
 */
#include "platform/render/render.h"

namespace db {

RenderCommandQueue& RenderCommandQueue::Main() {
  static RenderCommandQueue queue;
  return queue;
}

void RenderCommandQueue::Clear(const std::shared_ptr<RenderTexture>& target, Rgba colour) {
  if (!target) return;
  Command c;
  c.target = target;
  c.clear = true;
  c.colour = colour;
  Push(std::move(c));
}

void RenderCommandQueue::DrawMesh(const std::shared_ptr<RenderTexture>& target, const Mesh& mesh,
                                  const Material& material, const Matrix2D& transform) {
  if (!target) return;
  Command c;
  c.target = target;
  // Mesh and material are copied, so the caller may change or destroy its own before a deferred
  // command runs.
  c.mesh = std::make_shared<const Mesh>(mesh);
  c.material = MaterialSnapshot(material);
  c.transform = transform;
  Push(std::move(c));
}

void RenderCommandQueue::Push(Command c) {
  if (!deferred_) {
    Execute(c, RenderDevice::Current());
    return;
  }
  commands_.push_back(std::move(c));
  // Reaching kMaxQueued runs the whole list early, which bounds its memory while keeping the
  // order.
  if (commands_.size() >= kMaxQueued) Run(RenderDevice::Current());
}

void RenderCommandQueue::Execute(const Command& c, RenderDevice& device) {
  // The earlier target is put back afterwards, so a command leaves the device's target as it found
  // it.
  RenderTexture* previous = device.activeRenderTarget();
  device.SetRenderTarget(c.target.get());
  if (c.clear) device.ClearRenderTarget(false, true, c.colour);
  else device.DrawMeshNow(*c.mesh, *c.material, 0, c.transform);
  device.SetRenderTarget(previous);
}

void RenderCommandQueue::Run(RenderDevice& device) {
  // Taken out first: a command's drawing never queues more, but the list must not change under it.
  std::vector<Command> run;
  run.swap(commands_);
  for (const Command& c : run) Execute(c, device);
}

void RenderCommandQueue::SetDeferred(bool deferred) {
  // Leaving deferred mode runs the waiting commands first; otherwise later immediate ones would
  // overtake them.
  if (deferred_ && !deferred) Run(RenderDevice::Current());
  deferred_ = deferred;
}

}  // namespace db
