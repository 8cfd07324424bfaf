// A take's BVH as a standard importer reads it: assimp must pose every joint
// where the project's own reader does (which the viewport test ties to the
// viewport's pose).
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <map>
#include <sstream>
#include <string>

#include "bvh_reader.h"
#include "bvh_writer.h"
#include "take_fixture.h"

namespace orvinta::standin::app {
namespace {

// The importer owns the scene, and `channels` points into it, so these pointers are good only
// while this struct lives and reads no second file. The map finds a node's animation by its name.
struct Imported {
  Assimp::Importer importer;
  const aiScene* scene = nullptr;
  std::map<std::string, const aiNodeAnim*> channels;
};

// Fills a reference instead of returning a value because the ASSERT macros work only in functions
// returning void.
void import_take(Imported& imported, const std::string& text) {
  // Text in memory has no file name to tell the format, hence the "bvh" hint. Flags of 0 ask for
  // no post-processing, so the nodes and keys stay as imported.
  imported.scene = imported.importer.ReadFileFromMemory(text.data(), text.size(), 0, "bvh");
  ASSERT_NE(imported.scene, nullptr) << imported.importer.GetErrorString();
  ASSERT_EQ(imported.scene->mNumAnimations, 1u);
  const aiAnimation* animation = imported.scene->mAnimations[0];
  for (unsigned c = 0; c < animation->mNumChannels; ++c)
    imported.channels[animation->mChannels[c]->mNodeName.C_Str()] = animation->mChannels[c];
}

// Every joint's world position at frame f, by name, from the animation keys.
void pose(const Imported& imported, const aiNode* node, const aiMatrix4x4& parent, std::size_t f,
          std::map<std::string, aiVector3D>& out) {
  // A node without a channel keeps this fixed transform; for an animated one the keys replace it
  // entirely.
  aiMatrix4x4 local = node->mTransformation;
  if (auto found = imported.channels.find(node->mName.C_Str()); found != imported.channels.end()) {
    const aiNodeAnim* channel = found->second;
    // The index is held to the last key, so a channel with a single key serves every frame: at f =
    // 5 it reads key 0.
    aiMatrix4x4 rotation(
        channel->mRotationKeys[std::min<unsigned>(f, channel->mNumRotationKeys - 1)]
            .mValue.GetMatrix());
    aiMatrix4x4 translation;
    aiMatrix4x4::Translation(
        channel->mPositionKeys[std::min<unsigned>(f, channel->mNumPositionKeys - 1)].mValue,
        translation);
    local = translation * rotation;
  }
  const aiMatrix4x4 world = parent * local;
  // assimp's matrices act on column vectors, so the fourth column holds the translation.
  out[node->mName.C_Str()] = aiVector3D(world.a4, world.b4, world.c4);
  for (unsigned c = 0; c < node->mNumChildren; ++c)
    pose(imported, node->mChildren[c], world, f, out);
}

TEST(bvh_assimp, standard_importer_gives_the_same_pose) {
  std::ostringstream text;
  logic::write_bvh(text, test::capture_take(6));
  const test::BvhFile file = test::read_bvh(text.str());
  Imported imported;
  import_take(imported, text.str());
  // Six keys for six frames: with fewer, the clamp in pose() would quietly repeat the last one.
  ASSERT_EQ(imported.scene->mAnimations[0]->mChannels[0]->mNumRotationKeys, 6u);

  for (std::size_t f = 0; f < file.frames.size(); ++f) {
    std::map<std::string, aiVector3D> positions;
    pose(imported, imported.scene->mRootNode, aiMatrix4x4(), f, positions);
    const auto expected = test::bvh_world_positions(file, f);
    ASSERT_EQ(expected.size(), 59u);
    for (std::size_t j = 0; j < expected.size(); ++j) {
      const auto& name = file.joints[j].name;
      // Checked before indexing, since operator[] would insert a zero position for a missing name.
      // The loop goes over the reader's joints, so extra nodes in the imported tree do no harm.
      ASSERT_TRUE(positions.count(name)) << name;
      for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(positions[name][axis], expected[j][axis], 1e-3)
            << "frame " << f << " " << name << " axis " << axis;
    }
  }
}

}  // namespace
}  // namespace orvinta::standin::app
