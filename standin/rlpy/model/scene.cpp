/*
 * Turns JSON text into avatars and holds the process-wide scene. Parsing goes entry by entry and
 * reports a fault as a std::runtime_error that says where it lies; the held scene stays as it is
 * until set_scene is given the result. Beside the avatars the store keeps shared handles, copies
 * made on demand by scene_avatars, and a handle has the same index as its avatar.
 */
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cstddef>
#include <stdexcept>

#include "avatar_scene.h"

namespace orvinta::standin {

namespace {

struct SceneStore {
  std::vector<AvatarModel> avatars = default_scene();
  std::vector<std::shared_ptr<AvatarModel>> handles;
};

SceneStore& store() {
  static SceneStore s;
  return s;
}

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what);
}

std::string avatar_label(int i) {
  return "avatar " + std::to_string(i);
}

std::string text_field(const QJsonObject& o, const char* key, const std::string& where) {
  const QJsonValue v = o.value(key);
  if (!v.isString()) fail(where + ": \"" + key + "\" must be a string");
  return v.toString().toStdString();
}

std::vector<std::string> expressions_of(const QJsonObject& o, const std::string& set,
                                        const std::string& where) {
  // A list wins over a count when both are given; an empty array is accepted and yields no names.
  if (o.contains("expressions")) {
    const QJsonValue v = o.value("expressions");
    if (!v.isArray()) fail(where + ": \"expressions\" must be an array of strings");
    std::vector<std::string> names;
    for (const QJsonValue& e : v.toArray()) {
      if (!e.isString()) fail(where + ": \"expressions\" must be an array of strings");
      names.push_back(e.toString().toStdString());
    }
    return names;
  }
  if (o.contains("expression_count")) {
    // A value that is not a number reads as -1 and is refused like a negative one; 2.5 fails too,
    // since it truncates to 2.
    const double n = o.value("expression_count").toDouble(-1);
    if (n < 0 || n != static_cast<double>(static_cast<long>(n)) || n > 100000)
      fail(where + ": \"expression_count\" must be a whole number from 0");
    return make_expression_names(set, static_cast<std::size_t>(n));
  }
  fail(where + ": needs \"expressions\" or \"expression_count\"");
}

AvatarModel parse_avatar(const QJsonValue& v, int i) {
  const std::string where = avatar_label(i);
  if (!v.isObject()) fail(where + ": must be an object");
  const QJsonObject o = v.toObject();
  AvatarModel a;
  a.name = text_field(o, "name", where);
  a.expression_set = text_field(o, "expression_set", where);
  // Read after the name, so that a fault here can cite it, as in "avatar 0 (A)".
  a.expressions = expressions_of(o, a.expression_set, where + " (" + a.name + ")");
  return a;
}

}  // namespace

std::vector<AvatarModel> parse_scene_json(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument doc =
      QJsonDocument::fromJson(QByteArray(text.data(), static_cast<int>(text.size())), &error);
  if (error.error != QJsonParseError::NoError)
    fail("not JSON at offset " + std::to_string(error.offset) + ": " +
         error.errorString().toStdString());
  if (!doc.isObject() || !doc.object().value("avatars").isArray())
    fail("the top level must be an object with an \"avatars\" array");
  std::vector<AvatarModel> avatars;
  int i = 0;
  for (const QJsonValue& v : doc.object().value("avatars").toArray())
    avatars.push_back(parse_avatar(v, i++));
  return avatars;
}

std::vector<AvatarModel> load_scene_file(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    fail("scene file " + path + ": " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  try {
    return parse_scene_json(bytes.toStdString());
  } catch (const std::runtime_error& e) {
    // Puts the path before a parse fault; the open failure above is thrown outside the try, so its
    // path is not added twice.
    fail("scene file " + path + ": " + e.what());
  }
}

void set_scene(std::vector<AvatarModel> avatars) {
  SceneStore& s = store();
  s.avatars = std::move(avatars);
  // scene_avatars compares only sizes, so without this a new scene with as many entries would keep
  // the old handles.
  s.handles.clear();
}

bool remove_avatar(const std::string& name) {
  SceneStore& s = store();
  scene_avatars();  // the handles, one per entry, before one goes
  for (std::size_t i = 0; i < s.avatars.size(); ++i) {
    if (s.avatars[i].name != name) continue;
    // Set before the erase, so that whoever still shares this handle can see that its avatar has
    // gone.
    s.handles[i]->in_scene = false;
    s.avatars.erase(s.avatars.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing the same index from both lists keeps their sizes equal, so scene_avatars does not
    // rebuild and the other avatars keep their objects.
    s.handles.erase(s.handles.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

const std::vector<AvatarModel>& scene() {
  return store().avatars;
}

const std::vector<std::shared_ptr<AvatarModel>>& scene_avatars() {
  SceneStore& s = store();
  if (s.handles.size() != s.avatars.size()) {
    s.handles.clear();
    for (const AvatarModel& a : s.avatars) s.handles.push_back(std::make_shared<AvatarModel>(a));
  }
  return s.handles;
}

}  // namespace orvinta::standin
