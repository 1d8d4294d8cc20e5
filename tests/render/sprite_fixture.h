#pragma once
// Shared helpers of the sprite and font tests: a render device that records
// what reaches it instead of drawing, a temporary Resources folder with a
// group of test files (PNG images and XML written at test time), and a
// fixture that sets up the renderer and the repository on them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/file_system.h"
#include "engine/files/resource_repository.h"
#include "engine/render/device.h"
#include "engine/render/image_io.h"
#include "engine/render/render.h"
#include "support/null_render_device.h"
#include "support/working_root.h"

namespace sprite_test {

namespace fs = std::filesystem;

// One batch as the device received it: the bound texture, the vertices in
// design coordinates and the indices.
struct KS_RECORDED_DRAW {
  KSM::KCDeviceTexture* texture = nullptr;
  std::vector<KSM::KS_VERTEX> vertices;
  std::vector<uint16_t> indices;
  int primitives = 0;
};

struct KCFakeTexture : KSM::KCDeviceTexture {
  std::vector<uint32_t> pixels;
};

class KCRecordingDevice : public ksm_test::KCNullRenderDevice {
 public:
  std::vector<KS_RECORDED_DRAW>* draws = nullptr;

  void SetTexture(KSM::KCDeviceTexture* texture) override { m_bound = texture; }

  void DrawIndexed(KSM::KE_PRIMITIVE, int vertexCount, int primitiveCount) override {
    KS_RECORDED_DRAW d;
    d.texture = m_bound;
    d.vertices.assign(m_vertices.begin(), m_vertices.begin() + vertexCount);
    d.indices.assign(m_indices.begin(), m_indices.begin() + primitiveCount * 3);
    d.primitives = primitiveCount;
    if (draws) draws->push_back(std::move(d));
  }
  void Draw(KSM::KE_PRIMITIVE, int primitiveCount) override {
    KS_RECORDED_DRAW d;
    d.texture = m_bound;
    d.primitives = primitiveCount;
    if (draws) draws->push_back(std::move(d));
  }

  KSM::KCDeviceTexture* CreateTexture(int width, int height) override {
    auto* t = new KCFakeTexture;
    t->width = width;
    t->height = height;
    t->pixels.assign(size_t(width) * size_t(height), 0);
    return t;
  }
  bool LockTexture(KSM::KCDeviceTexture* texture, void** bits, int* pitch) override {
    auto* t = static_cast<KCFakeTexture*>(texture);
    *bits = t->pixels.data();
    *pitch = t->width * 4;
    return true;
  }

 private:
  KSM::KCDeviceTexture* m_bound = nullptr;
};

// The process's temporary working folder with its Resources folder; made,
// entered and handed to the file system on first use.
inline const std::string& Root() {
  static const std::string root = ksm_test::MakeWorkingRoot("ksm_sprites_");
  return root;
}

// The group every test file lives in.
inline const char* Group() { return "data/test"; }
inline std::string Name(const std::string& file) { return std::string(Group()) + " " + file; }
inline std::string GroupFolder() { return KSM::KCFileSystem::Instance().GetResourcePath() + Group() + "/"; }

inline void WriteText(const std::string& file, const std::string& text) {
  Root();
  fs::create_directories(GroupFolder());
  std::ofstream out(GroupFolder() + file, std::ios::binary | std::ios::trunc);
  out << text;
}

// A width x height PNG of one colour (0xAARRGGBB), or of the given pixels.
inline void WritePng(const std::string& file, int width, int height, uint32_t argb) {
  Root();
  fs::create_directories(GroupFolder());
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), argb);
  ASSERT_TRUE(KSM::SavePng(GroupFolder() + file, width, height, pixels));
}

// A renderer on the recording device and a repository with the test group
// mounted; both published for the code under test.
class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Root();
    fs::create_directories(GroupFolder());
    WriteText("placeholder.txt", "a group is never empty");
    WriteFiles();
    auto device = std::make_unique<KCRecordingDevice>();
    device->draws = &draws;
    render = std::make_unique<KSM::KCRender>();
    ASSERT_EQ(render->Init(std::move(device), nullptr), 1);
    repository = std::make_unique<KSM::KCResourceRepository>();
    KSM::gResourceRepository = repository.get();
    ASSERT_EQ(repository->Load(Group(), ""), 1);
  }

  void TearDown() override {
    KSM::gResourceRepository = nullptr;
    repository.reset();
    render.reset();
  }

  // Files the test needs before the group is mounted.
  virtual void WriteFiles() {}

  // Draws what is pending and returns every batch since the last call.
  std::vector<KS_RECORDED_DRAW> TakeDraws() {
    render->Flush();
    std::vector<KS_RECORDED_DRAW> out;
    out.swap(draws);
    return out;
  }

  KSM::KCResourceItem* Item(const std::string& file) { return repository->Find(Name(file)); }

  std::vector<KS_RECORDED_DRAW> draws;
  std::unique_ptr<KSM::KCRender> render;
  std::unique_ptr<KSM::KCResourceRepository> repository;
};

}  // namespace sprite_test
