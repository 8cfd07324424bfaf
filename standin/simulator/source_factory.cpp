/*
 * Turns the options of a run into a factory that builds a new source on each call. The built-in
 * performance is computed frame by frame from the index, a BVH file becomes a list of finished
 * body lines played beside the built-in face, and a recording is replayed line by line. Files are
 * read and converted before the factory is returned, and its sources share the result through a
 * shared_ptr. Problems come back as a message in the variant's string, while notes gather what the
 * user should see besides.
 */
#include "simulator/source_factory.h"

#include <QFile>

#include "simulator/bone_map.h"
#include "simulator/builtin_performance.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"
#include "simulator/match_listing.h"

namespace orvinta::sim {
namespace {

// Frame i shows the performance at i / rate seconds, so at 60 frames a second frame 90 is the face
// at 1.5 s. The track has no end of its own.
Track builtin_face_track(double rate) {
  return {core::FrameKind::Face, rate, [rate](std::uint64_t i) -> std::optional<std::string> {
            return face_line(builtin_face(static_cast<double>(i) / rate));
          }};
}

// The whole file, or nullopt with `error` set.
std::optional<std::string> read_file(const QString& path, std::string& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = "cannot read " + path.toStdString() + ": " + file.errorString().toStdString();
    return std::nullopt;
  }
  return file.readAll().toStdString();
}

// The bones the user's map ties to the clip's joints, or the message saying
// what is wrong with the map.
std::variant<std::vector<FixedMatch>, std::string> mapped_bones(const QString& map_path,
                                                                const BvhClip& clip) {
  std::vector<FixedMatch> fixed;
  // No map is not an error: the empty list leaves the matching to the joint names.
  if (map_path.isEmpty()) return fixed;
  std::string error;
  const std::optional<std::string> text = read_file(map_path, error);
  if (!text) return error;
  const std::string where = map_path.toStdString() + ": ";
  auto map = read_bone_map(*text);
  if (auto* e = std::get_if<std::string>(&map)) return where + *e;
  const BoneMap& entries = std::get<BoneMap>(map);
  auto joints = joints_of(entries, clip);
  if (auto* e = std::get_if<std::string>(&joints)) return where + *e;
  // Pairs by position, so joints_of must give one joint index per entry, in the order of the
  // entries.
  for (std::size_t i = 0; i < entries.size(); ++i)
    fixed.emplace_back(entries[i].bone, std::get<std::vector<int>>(joints)[i]);
  return fixed;
}

// Parses, matches and converts the whole clip before any client is served. A set body rate
// replaces the file's own without resampling: lines are picked by index alone, so a take made at
// 120 frames a second and sent at 60 lasts twice as long.
std::variant<SourceFactory, std::string> bvh_factory(const SimOptions& o, std::string text,
                                                     SourceNotes& notes) {
  const std::string path = o.source_path.toStdString();
  auto parsed = parse_bvh(text);
  if (auto* error = std::get_if<std::string>(&parsed)) return path + ": " + *error;
  const BvhClip& source = std::get<BvhClip>(parsed);
  if (!source.warning.empty()) notes.warnings.push_back(path + ": " + source.warning);
  auto fixed = mapped_bones(o.bone_map_path, source);
  if (auto* error = std::get_if<std::string>(&fixed)) return *error;
  const RetargetedClip clip =
      retarget(source, {o.bvh_up, std::move(std::get<std::vector<FixedMatch>>(fixed))});
  // Must come before the playable check, so that a refused file still leaves its listing in the
  // notes for the caller to show.
  if (o.list_matches) notes.match_listing = match_listing(source, clip.match);
  if (!clip.playable)
    return path + ": cannot play it, the hips or a limb is missing (" + match_report(clip) +
           "); the joint names recognised are those of " + std::string(known_naming_styles()) +
           "; for other names give a bone map with --bone-map <file> (see --help)";
  notes.info.push_back(path + ": " + match_report(clip) + "; " + axes_report(clip));
  auto lines = std::make_shared<std::vector<std::string>>();
  lines->reserve(clip.frames.size());
  for (const BodyValues& frame : clip.frames) lines->push_back(body_line(frame));
  // A frame time of 0.025 s gives 40 frames a second.
  const double rate = o.body_rate.value_or(1.0 / clip.frame_time);
  return body_lines_source(std::move(lines), rate, o.face_rate, o.loop);
}

// Replays the recorded lines in their own order at one common pace: with both rates at 60 that is
// 120 lines a second, and with the face rate at 0 the face lines are left out and the pace is 60.
std::variant<SourceFactory, std::string> stream_factory(const SimOptions& o,
                                                        std::string_view text) {
  const double body_rate = o.body_rate.value_or(kDefaultRate);
  auto lines = std::make_shared<std::vector<RecordedLine>>();
  for (RecordedLine& line : split_recording(text)) {
    // Only frames of a kind that is switched off are dropped; fault lines stay. Writing the test
    // as not greater than zero also counts a NaN rate as off.
    const bool off = (line.kind == core::FrameKind::Body && !(body_rate > 0.0)) ||
                     (line.kind == core::FrameKind::Face && !(o.face_rate > 0.0));
    if (!off) lines->push_back(std::move(line));
  }
  // Reached by an empty file, and also by one whose lines all belong to kinds that are switched
  // off.
  if (lines->empty()) return o.source_path.toStdString() + ": no lines to send";
  // The rates of the kinds that play add up to the pace of the whole stream.
  const double rate = (body_rate > 0.0 ? body_rate : 0.0) + (o.face_rate > 0.0 ? o.face_rate : 0.0);
  const bool loop = o.loop;
  // Made const before it is shared, so that no source can change the lines another one is reading.
  std::shared_ptr<const std::vector<RecordedLine>> shared = std::move(lines);
  return SourceFactory(
      [shared, rate, loop] { return std::make_unique<ReplaySource>(shared, rate, loop); });
}

}  // namespace

SourceFactory builtin_source(double body_rate, double face_rate) {
  return [body_rate, face_rate] {
    Track body{core::FrameKind::Body, body_rate,
               [body_rate](std::uint64_t i) -> std::optional<std::string> {
                 return body_line(builtin_body(static_cast<double>(i) / body_rate));
               }};
    return std::make_unique<MergedSource>(std::vector<Track>{body, builtin_face_track(face_rate)});
  };
}

SourceFactory body_lines_source(std::shared_ptr<const std::vector<std::string>> body_lines,
                                double body_rate, double face_rate, bool loop) {
  return [body_lines, body_rate, face_rate, loop] {
    Track body{core::FrameKind::Body, body_rate,
               [body_lines, loop](std::uint64_t i) -> std::optional<std::string> {
                 if (body_lines->empty() || (!loop && i >= body_lines->size())) return std::nullopt;
                 return (*body_lines)[i % body_lines->size()];
               }};
    return std::make_unique<MergedSource>(std::vector<Track>{body, builtin_face_track(face_rate)});
  };
}

std::variant<SourceFactory, std::string> make_source_factory(const SimOptions& o,
                                                             SourceNotes* notes) {
  // Takes the notes when the caller passed nowhere to put them, so that bvh_factory can write
  // through a reference without a check.
  SourceNotes ignored;
  const double body_rate = o.body_rate.value_or(kDefaultRate);
  if (o.source == SourceType::Builtin) {
    // One rate of 0 just switches that kind off; only both together leave nothing to send.
    if (!(body_rate > 0.0) && !(o.face_rate > 0.0))
      return std::string("body and face rates are both 0: nothing to send");
    return builtin_source(body_rate, o.face_rate);
  }
  std::string error;
  std::optional<std::string> text = read_file(o.source_path, error);
  if (!text) return error;
  if (o.source == SourceType::Bvh)
    return bvh_factory(o, std::move(*text), notes ? *notes : ignored);
  return stream_factory(o, *text);
}

}  // namespace orvinta::sim
