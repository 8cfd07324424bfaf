/*
 * Holds the capture skeleton in two constant tables, one of names and parents, one of the rest
 * pose, and finds a bone's row by its name. Both tables keep the same row order, so one index
 * serves both: row b's six pose numbers begin at element b * 6. "rightfoot" is row 3, and its
 * block starts at element 18 with -2.11, -41.9, -4.377. A bone added, removed or moved in one
 * table needs the same change in the other, its parent still in an earlier row. A number left out
 * of the pose table still compiles, but shifts every later value.
 */
#include "core/skeleton_tables.h"

namespace orvinta::core {

// The capture stream's skeleton, parents before children.
const std::array<BoneRecord, kBoneCount> bone_records = {{
    {"hips", "", "Hips"},
    {"rightupleg", "hips", "RightUpLeg"},
    {"rightleg", "rightupleg", "RightLeg"},
    {"rightfoot", "rightleg", "RightFoot"},
    {"leftupleg", "hips", "LeftUpLeg"},
    {"leftleg", "leftupleg", "LeftLeg"},
    {"leftfoot", "leftleg", "LeftFoot"},
    {"spine", "hips", "Spine"},
    {"spine1", "spine", "Spine3"},
    {"spine2", "spine1", "Spine6"},
    {"spine3", "spine2", "Spine9"},
    {"neck", "spine3", "Neck"},
    {"head", "neck", "Head"},
    {"rightshoulder", "spine3", "RightShoulder"},
    {"rightarm", "rightshoulder", "RightArm"},
    {"rightforearm", "rightarm", "RightForeArm"},
    {"righthand", "rightforearm", "RightHand"},
    {"righthandthumb1", "righthand", "RightHandThumb1"},
    {"righthandthumb2", "righthandthumb1", "RightHandThumb2"},
    {"righthandthumb3", "righthandthumb2", "RightHandThumb3"},
    {"rightinhandindex", "righthand", "RightInHandIndex"},
    {"righthandindex1", "rightinhandindex", "RightHandIndex1"},
    {"righthandindex2", "righthandindex1", "RightHandIndex2"},
    {"righthandindex3", "righthandindex2", "RightHandIndex3"},
    {"rightinhandmiddle", "righthand", "RightInHandMiddle"},
    {"righthandmiddle1", "rightinhandmiddle", "RightHandMiddle1"},
    {"righthandmiddle2", "righthandmiddle1", "RightHandMiddle2"},
    {"righthandmiddle3", "righthandmiddle2", "RightHandMiddle3"},
    {"rightinhandring", "righthand", "RightInHandRing"},
    {"righthandring1", "rightinhandring", "RightHandRing1"},
    {"righthandring2", "righthandring1", "RightHandRing2"},
    {"righthandring3", "righthandring2", "RightHandRing3"},
    {"rightinhandpinky", "righthand", "RightInHandPinky"},
    {"righthandpinky1", "rightinhandpinky", "RightHandPinky1"},
    {"righthandpinky2", "righthandpinky1", "RightHandPinky2"},
    {"righthandpinky3", "righthandpinky2", "RightHandPinky3"},
    {"leftshoulder", "spine3", "LeftShoulder"},
    {"leftarm", "leftshoulder", "LeftArm"},
    {"leftforearm", "leftarm", "LeftForeArm"},
    {"lefthand", "leftforearm", "LeftHand"},
    {"lefthandthumb1", "lefthand", "LeftHandThumb1"},
    {"lefthandthumb2", "lefthandthumb1", "LeftHandThumb2"},
    {"lefthandthumb3", "lefthandthumb2", "LeftHandThumb3"},
    {"leftinhandindex", "lefthand", "LeftInHandIndex"},
    {"lefthandindex1", "leftinhandindex", "LeftHandIndex1"},
    {"lefthandindex2", "lefthandindex1", "LeftHandIndex2"},
    {"lefthandindex3", "lefthandindex2", "LeftHandIndex3"},
    {"leftinhandmiddle", "lefthand", "LeftInHandMiddle"},
    {"lefthandmiddle1", "leftinhandmiddle", "LeftHandMiddle1"},
    {"lefthandmiddle2", "lefthandmiddle1", "LeftHandMiddle2"},
    {"lefthandmiddle3", "lefthandmiddle2", "LeftHandMiddle3"},
    {"leftinhandring", "lefthand", "LeftInHandRing"},
    {"lefthandring1", "leftinhandring", "LeftHandRing1"},
    {"lefthandring2", "lefthandring1", "LeftHandRing2"},
    {"lefthandring3", "lefthandring2", "LeftHandRing3"},
    {"leftinhandpinky", "lefthand", "LeftInHandPinky"},
    {"lefthandpinky1", "leftinhandpinky", "LeftHandPinky1"},
    {"lefthandpinky2", "lefthandpinky1", "LeftHandPinky2"},
    {"lefthandpinky3", "lefthandpinky2", "LeftHandPinky3"},
}};

// Rest pose: per bone, position x, y, z (cm, offset from the parent), then
// rotation about x, y, z (degrees).
const std::array<double, kBoneCount* kBlockSize> t_pose_data = {
    0.0,     87.879,  0.247,  0.0, 0.0,  0.0,    // hips
    9.124,   5.136,   -0.055, 0.0, 0.0,  0.0,    // rightupleg
    -0.799,  -40.596, 1.424,  0.0, 0.0,  0.0,    // rightleg
    -2.11,   -41.9,   -4.377, 0.0, 0.0,  0.0,    // rightfoot
    -9.124,  5.136,   -0.055, 0.0, 0.0,  0.0,    // leftupleg
    0.799,   -40.596, 1.424,  0.0, 0.0,  0.0,    // leftleg
    2.109,   -41.9,   -4.377, 0.0, 0.0,  0.0,    // leftfoot
    0.0,     18.509,  0.0,    0.0, 0.0,  0.0,    // spine
    0.0,     11.312,  0.0,    0.0, 0.0,  0.0,    // spine1
    0.0,     17.76,   0.0,    0.0, 0.0,  0.0,    // spine2
    0.0,     11.312,  0.0,    0.0, 0.0,  0.0,    // spine3
    0.0,     28.309,  0.0,    0.0, 0.0,  0.0,    // neck
    0.0,     7.258,   0.0,    0.0, 0.0,  0.0,    // head
    6.106,   23.032,  -0.539, 0.0, 0.0,  20.0,   // rightshoulder
    12.68,   -3.811,  -1.744, 0.0, 0.0,  -20.0,  // rightarm
    24.316,  0.724,   -1.525, 0.0, 0.0,  0.0,    // rightforearm
    24.801,  -0.075,  1.275,  0.0, 0.0,  0.0,    // righthand
    3.159,   -2.046,  2.377,  0.0, 5.0,  0.0,    // righthandthumb1
    3.438,   -0.833,  3.028,  0.0, 0.0,  0.0,    // righthandthumb2
    3.16,    -0.772,  2.464,  0.0, 0.0,  0.0,    // righthandthumb3
    -3.5,    0.552,   2.148,  0.0, 0.0,  0.0,    // rightinhandindex
    11.017,  -0.487,  2.292,  0.0, 0.0,  0.0,    // righthandindex1
    3.496,   0.001,   0.098,  0.0, 0.0,  0.0,    // righthandindex2
    3.08,    0.001,   0.117,  0.0, 0.0,  0.0,    // righthandindex3
    -3.672,  0.562,   0.822,  0.0, 0.0,  0.0,    // rightinhandmiddle
    11.502,  0.024,   -0.308, 0.0, 0.0,  0.0,    // righthandmiddle1
    3.345,   0.052,   0.032,  0.0, 0.0,  0.0,    // righthandmiddle2
    3.158,   0.038,   0.008,  0.0, 0.0,  0.0,    // righthandmiddle3
    -3.654,  0.584,   -0.14,  0.0, 0.0,  0.0,    // rightinhandring
    10.961,  0.312,   -2.896, 0.0, 0.0,  0.0,    // righthandring1
    3.241,   -0.031,  0.05,   0.0, 0.0,  0.0,    // righthandring2
    2.991,   0.0,     0.016,  0.0, 0.0,  0.0,    // righthandring3
    -3.432,  0.51,    -1.305, 0.0, 0.0,  0.0,    // rightinhandpinky
    9.869,   0.326,   -5.232, 0.0, 0.0,  0.0,    // righthandpinky1
    3.72,    0.01,    -0.08,  0.0, 0.0,  0.0,    // righthandpinky2
    2.368,   -0.003,  0.024,  0.0, 0.0,  0.0,    // righthandpinky3
    -6.106,  23.032,  -0.539, 0.0, 0.0,  -20.0,  // leftshoulder
    -12.68,  -3.811,  -1.744, 0.0, 0.0,  20.0,   // leftarm
    -24.316, 0.724,   -1.525, 0.0, 0.0,  0.0,    // leftforearm
    -24.801, -0.075,  1.275,  0.0, 0.0,  0.0,    // lefthand
    -3.159,  -2.046,  2.377,  0.0, -5.0, 0.0,    // lefthandthumb1
    -3.438,  -0.835,  3.026,  0.0, 0.0,  0.0,    // lefthandthumb2
    -3.16,   -0.773,  2.463,  0.0, 0.0,  0.0,    // lefthandthumb3
    3.5,     0.552,   2.148,  0.0, 0.0,  0.0,    // leftinhandindex
    -11.017, -0.487,  2.292,  0.0, 0.0,  0.0,    // lefthandindex1
    -3.496,  0.001,   0.098,  0.0, 0.0,  0.0,    // lefthandindex2
    -3.08,   0.001,   0.117,  0.0, 0.0,  0.0,    // lefthandindex3
    3.672,   0.562,   0.822,  0.0, 0.0,  0.0,    // leftinhandmiddle
    -11.502, 0.024,   -0.308, 0.0, 0.0,  0.0,    // lefthandmiddle1
    -3.345,  0.052,   0.032,  0.0, 0.0,  0.0,    // lefthandmiddle2
    -3.158,  0.038,   0.008,  0.0, 0.0,  0.0,    // lefthandmiddle3
    3.654,   0.584,   -0.14,  0.0, 0.0,  0.0,    // leftinhandring
    -10.961, 0.312,   -2.896, 0.0, 0.0,  0.0,    // lefthandring1
    -3.241,  -0.031,  0.05,   0.0, 0.0,  0.0,    // lefthandring2
    -2.991,  0.0,     0.016,  0.0, 0.0,  0.0,    // lefthandring3
    3.432,   0.51,    -1.305, 0.0, 0.0,  0.0,    // leftinhandpinky
    -9.869,  0.326,   -5.232, 0.0, 0.0,  0.0,    // lefthandpinky1
    -3.72,   0.01,    -0.08,  0.0, 0.0,  0.0,    // lefthandpinky2
    -2.368,  -0.003,  0.024,  0.0, 0.0,  0.0,    // lefthandpinky3
};

// Gives the row whose `name` field equals the argument, or kBoneCount when none does, so a caller
// has to test the result before indexing with it. Case counts and nothing is trimmed: "Hips" is
// not found although "hips" is row 0. The capitalised spellings in the third column are not
// searched, and they number the spine differently: "spine3" is row 10, while "Spine3" stands in
// row 8 beside "spine1". Ignoring case here would therefore take that third-column spelling for
// the wrong bone.
std::size_t bone_index(std::string_view name) {
  // Rows are compared from the top, and the first equal name ends the search. The names in the
  // table all differ, so their order changes only the number of comparisons: one for "hips", 59
  // for "lefthandpinky3" or for a name that is not there. A comparison covers the whole length, so
  // "righthand" matches row 16 alone and not "righthandthumb1" in row 17, which merely begins with
  // it; for the same reason `name` needs no terminating zero. Nothing is kept between calls, so
  // each search starts afresh at row 0.
  for (std::size_t b = 0; b < kBoneCount; ++b)
    if (bone_records[b].name == name) return b;
  // One past the last row, a value no bone can have: with 59 bones the rows run from 0 to 58, and
  // this is 59. It is outside both tables, as bone_records ends at element 58 and a pose block for
  // it would begin at element 354, just past the end. The value moves with the bone count, so a
  // caller compares with kBoneCount and not with a literal 59, which would name a real row as soon
  // as a bone is added.
  return kBoneCount;
}

}  // namespace orvinta::core
