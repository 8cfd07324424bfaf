"""The stream's 59 bones in the order frames carry them, with the T-pose (rest
pose) of each: position x, y, z in centimetres (offset from the parent bone;
the hips from the avatar's origin), rotation about x, y, z in degrees.
The list between the markers is written by orvinta-protocol-tables."""

# begin t-pose
BONES = [
    # name, parent, x, y, z, about x, about y, about z
    ("hips", "", 0, 87.879, 0.247, 0, 0, 0),
    ("rightupleg", "hips", 9.124, 5.136, -0.055, 0, 0, 0),
    ("rightleg", "rightupleg", -0.799, -40.596, 1.424, 0, 0, 0),
    ("rightfoot", "rightleg", -2.11, -41.9, -4.377, 0, 0, 0),
    ("leftupleg", "hips", -9.124, 5.136, -0.055, 0, 0, 0),
    ("leftleg", "leftupleg", 0.799, -40.596, 1.424, 0, 0, 0),
    ("leftfoot", "leftleg", 2.109, -41.9, -4.377, 0, 0, 0),
    ("spine", "hips", 0, 18.509, 0, 0, 0, 0),
    ("spine1", "spine", 0, 11.312, 0, 0, 0, 0),
    ("spine2", "spine1", 0, 17.76, 0, 0, 0, 0),
    ("spine3", "spine2", 0, 11.312, 0, 0, 0, 0),
    ("neck", "spine3", 0, 28.309, 0, 0, 0, 0),
    ("head", "neck", 0, 7.258, 0, 0, 0, 0),
    ("rightshoulder", "spine3", 6.106, 23.032, -0.539, 0, 0, 20),
    ("rightarm", "rightshoulder", 12.68, -3.811, -1.744, 0, 0, -20),
    ("rightforearm", "rightarm", 24.316, 0.724, -1.525, 0, 0, 0),
    ("righthand", "rightforearm", 24.801, -0.075, 1.275, 0, 0, 0),
    ("righthandthumb1", "righthand", 3.159, -2.046, 2.377, 0, 5, 0),
    ("righthandthumb2", "righthandthumb1", 3.438, -0.833, 3.028, 0, 0, 0),
    ("righthandthumb3", "righthandthumb2", 3.16, -0.772, 2.464, 0, 0, 0),
    ("rightinhandindex", "righthand", -3.5, 0.552, 2.148, 0, 0, 0),
    ("righthandindex1", "rightinhandindex", 11.017, -0.487, 2.292, 0, 0, 0),
    ("righthandindex2", "righthandindex1", 3.496, 0.001, 0.098, 0, 0, 0),
    ("righthandindex3", "righthandindex2", 3.08, 0.001, 0.117, 0, 0, 0),
    ("rightinhandmiddle", "righthand", -3.672, 0.562, 0.822, 0, 0, 0),
    ("righthandmiddle1", "rightinhandmiddle", 11.502, 0.024, -0.308, 0, 0, 0),
    ("righthandmiddle2", "righthandmiddle1", 3.345, 0.052, 0.032, 0, 0, 0),
    ("righthandmiddle3", "righthandmiddle2", 3.158, 0.038, 0.008, 0, 0, 0),
    ("rightinhandring", "righthand", -3.654, 0.584, -0.14, 0, 0, 0),
    ("righthandring1", "rightinhandring", 10.961, 0.312, -2.896, 0, 0, 0),
    ("righthandring2", "righthandring1", 3.241, -0.031, 0.05, 0, 0, 0),
    ("righthandring3", "righthandring2", 2.991, 0, 0.016, 0, 0, 0),
    ("rightinhandpinky", "righthand", -3.432, 0.51, -1.305, 0, 0, 0),
    ("righthandpinky1", "rightinhandpinky", 9.869, 0.326, -5.232, 0, 0, 0),
    ("righthandpinky2", "righthandpinky1", 3.72, 0.01, -0.08, 0, 0, 0),
    ("righthandpinky3", "righthandpinky2", 2.368, -0.003, 0.024, 0, 0, 0),
    ("leftshoulder", "spine3", -6.106, 23.032, -0.539, 0, 0, -20),
    ("leftarm", "leftshoulder", -12.68, -3.811, -1.744, 0, 0, 20),
    ("leftforearm", "leftarm", -24.316, 0.724, -1.525, 0, 0, 0),
    ("lefthand", "leftforearm", -24.801, -0.075, 1.275, 0, 0, 0),
    ("lefthandthumb1", "lefthand", -3.159, -2.046, 2.377, 0, -5, 0),
    ("lefthandthumb2", "lefthandthumb1", -3.438, -0.835, 3.026, 0, 0, 0),
    ("lefthandthumb3", "lefthandthumb2", -3.16, -0.773, 2.463, 0, 0, 0),
    ("leftinhandindex", "lefthand", 3.5, 0.552, 2.148, 0, 0, 0),
    ("lefthandindex1", "leftinhandindex", -11.017, -0.487, 2.292, 0, 0, 0),
    ("lefthandindex2", "lefthandindex1", -3.496, 0.001, 0.098, 0, 0, 0),
    ("lefthandindex3", "lefthandindex2", -3.08, 0.001, 0.117, 0, 0, 0),
    ("leftinhandmiddle", "lefthand", 3.672, 0.562, 0.822, 0, 0, 0),
    ("lefthandmiddle1", "leftinhandmiddle", -11.502, 0.024, -0.308, 0, 0, 0),
    ("lefthandmiddle2", "lefthandmiddle1", -3.345, 0.052, 0.032, 0, 0, 0),
    ("lefthandmiddle3", "lefthandmiddle2", -3.158, 0.038, 0.008, 0, 0, 0),
    ("leftinhandring", "lefthand", 3.654, 0.584, -0.14, 0, 0, 0),
    ("lefthandring1", "leftinhandring", -10.961, 0.312, -2.896, 0, 0, 0),
    ("lefthandring2", "lefthandring1", -3.241, -0.031, 0.05, 0, 0, 0),
    ("lefthandring3", "lefthandring2", -2.991, 0, 0.016, 0, 0, 0),
    ("leftinhandpinky", "lefthand", 3.432, 0.51, -1.305, 0, 0, 0),
    ("lefthandpinky1", "leftinhandpinky", -9.869, 0.326, -5.232, 0, 0, 0),
    ("lefthandpinky2", "lefthandpinky1", -3.72, 0.01, -0.08, 0, 0, 0),
    ("lefthandpinky3", "lefthandpinky2", -2.368, -0.003, 0.024, 0, 0, 0),
]
# end t-pose

T_POSE = [value for bone in BONES for value in bone[2:]]  # 354 numbers


def bone_index(name):
    return [bone[0] for bone in BONES].index(name)
