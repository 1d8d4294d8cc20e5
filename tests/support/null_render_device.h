/*
 * Lets rendering code run with no graphics device: state and draw calls are dropped, while vertex
 * and index locks return pointers into two vectors that a derived class can read afterwards.
 * CreateBuffers has to come before the first lock, since it gives those vectors their size.
 */
#pragma once
// A render device that does nothing: every call succeeds, the buffers are
// plain memory. Tests and benchmarks derive from it for what they watch.

#include <cstdint>
#include <vector>

#include "engine/render/device.h"

namespace ksm_test {

class KCNullRenderDevice : public KSM::KIRenderDevice {
 public:
  bool Create(const KSM::KS_PRESENT_PARAMS&) override { return true; }
  bool Reset(const KSM::KS_PRESENT_PARAMS&) override { return true; }
  KSM::KE_DEVICE_STATUS TestCooperativeLevel() override { return KSM::KE_DEVICE_STATUS::Ok; }
  KSM::KS_DEVICE_CAPS GetCaps() const override { return KSM::KS_DEVICE_CAPS(); }
  bool BeginScene() override { return true; }
  void EndScene() override {}
  bool Clear(uint32_t, float, uint32_t) override { return true; }
  void Present() override {}

  // Counts are elements, not bytes. Calling it again resets every element and may move the
  // storage, so pointers from earlier locks must not be kept across it.
  bool CreateBuffers(int vertexCount, int indexCount) override {
    m_vertices.assign(size_t(vertexCount), KSM::KS_VERTEX());
    m_indices.assign(size_t(indexCount), 0);
    return true;
  }
  // Both vectors keep their contents, so written data stays readable after a release.
  void ReleaseBuffers() override {}
  // The offset counts vertices: 4 gives the address of m_vertices[4]. Nothing checks the range, so
  // callers must stay within vertexCount.
  KSM::KS_VERTEX* LockVertices(int offset, int, bool) override { return m_vertices.data() + offset; }
  void UnlockVertices() override {}
  uint16_t* LockIndices(int offset, int, bool) override { return m_indices.data() + offset; }
  void UnlockIndices() override {}

  void SetTransform(KSM::KE_TRANSFORM, const KSM::KS_MATRIX4&) override {}
  void SetAlphaBlend(bool) override {}
  void SetAdditive(bool) override {}
  void SetFilter(KSM::KE_FILTER, KSM::KE_FILTER) override {}
  void SetZEnable(bool) override {}
  void SetLighting(bool) override {}
  void SetPointSprites(bool) override {}
  void SetAddressMode(bool, bool) override {}
  void SetAntialias(bool) override {}
  void SetDefaultStates() override {}
  void SetTexture(KSM::KCDeviceTexture*) override {}

  void DrawIndexed(KSM::KE_PRIMITIVE, int, int) override {}
  void Draw(KSM::KE_PRIMITIVE, int) override {}

  // The caller owns the result until it goes to ReleaseTexture, which deletes it.
  KSM::KCDeviceTexture* CreateTexture(int width, int height) override {
    auto* t = new KSM::KCDeviceTexture;
    t->width = width;
    t->height = height;
    return t;
  }
  void ReleaseTexture(KSM::KCDeviceTexture* texture) override { delete texture; }
  // Returns false with both out parameters untouched, so callers must not read them.
  bool LockTexture(KSM::KCDeviceTexture*, void**, int*) override { return false; }
  void UnlockTexture(KSM::KCDeviceTexture*) override {}
  bool ReadBackBuffer(int*, int*, std::vector<uint32_t>&) override { return false; }

 protected:
  // What the last locks handed out, as the renderer filled them.
  std::vector<KSM::KS_VERTEX> m_vertices;
  std::vector<uint16_t> m_indices;
};

}  // namespace ksm_test
