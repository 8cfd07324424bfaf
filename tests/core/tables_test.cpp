// Invariants of the skeleton and face weight tables that the frame steps and
// the devices rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::core {
namespace {

// Lookup is exact and case-sensitive. A miss returns kBoneCount, one past the last valid index, so
// a caller has to compare against it before using the result as an index.
TEST(skeleton_tables, bone_index_finds_each_bone_and_no_other) {
  for (std::size_t i = 0; i < bone_records.size(); ++i)
    EXPECT_EQ(bone_index(bone_records[i].name), i) << bone_records[i].name;
  // Near misses of real names: the host's spelling "Hips", a trailing space, a different case. The
  // empty string is also the root's parent field, so looking up the root's parent gives kBoneCount
  // too.
  for (std::string_view name : {"", "Hips", "hips ", "spine4", "leftHand"})
    EXPECT_EQ(bone_index(name), kBoneCount) << name;
}

TEST(skeleton_tables, root_first_and_only_record_without_parent) {
  EXPECT_EQ(bone_records[0].name, "hips");
  EXPECT_EQ(bone_records[0].host_bone, "Hips");
  for (std::size_t i = 0; i < bone_records.size(); ++i)
    EXPECT_EQ(bone_records[i].parent.empty(), i == 0) << bone_records[i].name;
}

// With parents first, one forward pass over the table can finish each parent before its children.
// An unknown parent fails here as well, because bone_index then returns kBoneCount, which is not
// below i.
TEST(skeleton_tables, parents_come_first_and_names_are_unique) {
  std::set<std::string_view> names;
  // Starts at 1 because the root's empty parent would look up as kBoneCount and fail the
  // comparison.
  for (std::size_t i = 1; i < bone_records.size(); ++i) {
    EXPECT_LT(bone_index(bone_records[i].parent), i) << bone_records[i].name;
  }
  for (const auto& record : bone_records) names.insert(record.name);
  // The set drops duplicates, so a name used twice makes it smaller than the table.
  EXPECT_EQ(names.size(), bone_records.size());
}

// A host name is the record's own name apart from letter case, except for the three renamed spine
// bones, whose numbers differ: "spine1" is "Spine3" to the host.
TEST(skeleton_tables, host_bone_names) {
  const std::map<std::string_view, std::string_view> renamed = {
      {"spine1", "Spine3"}, {"spine2", "Spine6"}, {"spine3", "Spine9"}};
  for (const auto& record : bone_records) {
    auto it = renamed.find(record.name);
    if (it != renamed.end()) {
      EXPECT_EQ(record.host_bone, it->second);
      continue;
    }
    std::string lower(record.host_bone);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(lower, record.name);
  }
}

// Six consecutive values of t_pose_data for one bone, starting at bone * 6: bone 13 covers entries
// 78 to 83.
struct BlockCase {
  int bone;
  std::array<double, 6> block;
};

class t_pose_block : public testing::TestWithParam<BlockCase> {};

TEST_P(t_pose_block, block) {
  const auto& c = GetParam();
  // Compared without a tolerance, so a changed digit in the table fails. k is printed to show
  // which of the six values differs.
  for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(t_pose_data[c.bone * 6 + k], c.block[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(skeleton_tables, t_pose_block,
                         testing::Values(BlockCase{0, {0.0, 87.879, 0.247, 0, 0, 0}},
                                         BlockCase{13, {6.106, 23.032, -0.539, 0, 0, 20}},
                                         BlockCase{37, {-12.68, -3.811, -1.744, 0, 0, 20}},
                                         BlockCase{40, {-3.159, -2.046, 2.377, 0, -5, 0}},
                                         BlockCase{58, {-2.368, -0.003, 0.024, 0, 0, 0}}));

// A multiset keeps repeats, so an index listed in two groups counts 2 and a forgotten one counts
// 0. Together with the total size this also rules out indices outside the range: once each valid
// index is there exactly once, no room is left for another.
TEST(face_weight_tables, groups_are_disjoint_and_cover_all_indices) {
  std::multiset<int> seen;
  for (const auto& part : face_parts) seen.insert(part.weight_ids.begin(), part.weight_ids.end());
  EXPECT_EQ(seen.size(), kFaceWeightCount);
  for (int k = 0; k < static_cast<int>(kFaceWeightCount); ++k) EXPECT_EQ(seen.count(k), 1u) << k;
  const auto& jaw = face_parts[face_part_id("jaw")].weight_ids;
  EXPECT_EQ(std::count(jaw.begin(), jaw.end(), 51), 1);
}

// The position found here is the index into `profiles` that the mapping cases below use. A
// difference in case, a doubled or trailing space, or an empty name gives -1.
TEST(face_weight_tables, profile_lookup_is_exact) {
  EXPECT_EQ(profile_index("IC7 Standard"), 0);
  EXPECT_EQ(profile_index("CC4 Standard"), 1);
  EXPECT_EQ(profile_index("CC4 Extended"), 2);
  EXPECT_EQ(profile_index("CC5 MetaHuman"), 3);
  for (auto name : {"cc4 standard", "CC4  Standard", "CC4 Standard ", ""})
    EXPECT_EQ(profile_index(name), -1) << name;
}

// The expected shape of one profile's mapping, where -1 marks an entry with no face weight. The
// numbers must agree with each other: profile 2 has 144 - 81 = 63 mapped entries, which is the 52
// indices once each plus 11 repeats (3 + 3 for the two used four times, 5 for those used twice).
struct MappingCase {
  int profile;
  std::size_t size;
  long unmapped;
  std::map<int, int> repeated;  // index -> occurrences, for those over 1
  std::vector<int> first;
  int last;
};

class profile_mapping : public testing::TestWithParam<MappingCase> {};

TEST_P(profile_mapping, shape) {
  const auto& c = GetParam();
  auto mapping = profiles[c.profile].mapping;
  // Stops on a wrong size, since std::equal below reads as many entries as `first` has without
  // checking the mapping's own length.
  ASSERT_EQ(mapping.size(), c.size);
  EXPECT_EQ(std::count(mapping.begin(), mapping.end(), -1), c.unmapped);
  EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), mapping.begin()));
  EXPECT_EQ(mapping.back(), c.last);
  std::map<int, int> counts, repeated;
  for (int e : mapping) {
    EXPECT_TRUE(e >= -1 && e < 52) << e;
    if (e >= 0) ++counts[e];
  }
  // Keeps only the indices used more than once, so an unexpected repeat fails just as a missing
  // one does.
  for (auto [index, n] : counts)
    if (n > 1) repeated[index] = n;
  EXPECT_EQ(repeated, c.repeated);
  EXPECT_EQ(counts.size(), kFaceWeightCount);  // every index 0..51 is used
}

INSTANTIATE_TEST_SUITE_P(
    face_weight_tables, profile_mapping,
    testing::Values(MappingCase{0, 132, 79, {{43, 2}}, {43, 43, 44, 45, 41, 42}, 51},
                    MappingCase{1, 65, 11, {{43, 2}, {46, 2}}, {43, 43, 44, 45, 41, 42}, 16},
                    MappingCase{2,
                                144,
                                81,
                                {{19, 4}, {20, 4}, {31, 2}, {32, 2}, {43, 2}, {46, 2}, {51, 2}},
                                {43, 43},
                                16},
                    MappingCase{3,
                                227,
                                159,
                                {{18, 4},
                                 {19, 4},
                                 {20, 4},
                                 {31, 2},
                                 {32, 2},
                                 {33, 2},
                                 {34, 2},
                                 {43, 2},
                                 {46, 2},
                                 {51, 2}},
                                {41, 42},
                                14}));

}  // namespace
}  // namespace orvinta::core
