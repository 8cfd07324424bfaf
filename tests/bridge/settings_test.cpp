// The studio's set-up kept between host sessions: what a first run shows,
// what each change writes, and what the next load makes of it. Every test
// runs in a process of its own with a settings folder of its own, so a test
// that writes before the plug-in loads plays the host session before it.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QStringList>
#include <QTcpServer>
#include <QVariant>
#include <map>
#include <memory>
#include <string>

#include "harness.h"

namespace orvinta::testing {
namespace {

std::unique_ptr<QSettings> kept() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Orvinta",
                                     "MoCap");
}

void keep(const std::map<QString, QVariant>& values) {
  const auto settings = kept();
  for (const auto& [key, value] : values) settings->setValue(key, value);
  settings->sync();
}

std::string called_with(const char* call) {
  const auto args = journal_args(call);
  if (args.empty()) return "not called";
  return py::str(args.back()[0]).cast<std::string>();
}

bool checked(const char* name) {
  return widget<QAbstractButton>(name).isChecked();
}

// What a first run shows is the layout's and the load state's, and opening
// the panel writes nothing.
TEST(settings, first_run_is_as_without_them) {
  open_panel();
  EXPECT_EQ(bridge_attr("sensitivity").cast<double>(), 1.0);
  EXPECT_TRUE(bridge_attr("do_facecap").cast<bool>());
  for (const char* part : {"brow", "eye", "nose", "mouth", "jaw"})
    EXPECT_EQ(bridge_attr((std::string(part) + "_strength").c_str()).cast<int>(), 1) << part;
  EXPECT_EQ(bridge_attr("part_index").cast<long>(), 0);
  EXPECT_EQ(widget<QLineEdit>("qtServerEdit").text(), "127.0.0.1:8765");
  EXPECT_EQ(widget<QAbstractSlider>("qtSlider").value(), 10);
  EXPECT_TRUE(checked("qtPreviewRdo"));
  EXPECT_EQ(called_with("RIBodySetting.SetActivePart"), "EBodyActivePart_FullBody");
  EXPECT_EQ(journal_count("RIMocapManager.AddFacialDevice"), 1u);
  EXPECT_TRUE(kept()->allKeys().isEmpty()) << kept()->allKeys().join(", ").toStdString();
}

TEST(settings, each_change_is_written_at_once) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QString address = QString("127.0.0.1:%1").arg(server.serverPort());
  open_panel();
  widget<QAbstractSlider>("qtSlider").setValue(4);
  widget<QCheckBox>("qtMouthBtn").setChecked(false);
  widget<QCheckBox>("qtFacecapBtn").setChecked(false);
  widget<QComboBox>("qtAvatarPartComboBox").setCurrentIndex(1);
  widget<QRadioButton>("qtRecordRdo").setChecked(true);
  widget<QLineEdit>("qtServerEdit").setText(address);
  widget<QAbstractButton>("qtConnectBtn").click();

  // Read as the next session reads them: from the file, not this process's cache.
  const auto settings = kept();
  EXPECT_EQ(settings->value("sensitivity").toDouble(), 0.4);
  EXPECT_EQ(settings->value("face/mouth").toString(), "false");
  EXPECT_EQ(settings->value("face/brow"), QVariant()) << "an unchanged part is not written";
  EXPECT_EQ(settings->value("face/capture").toString(), "false");
  EXPECT_EQ(settings->value("body/part").toInt(), 1);
  EXPECT_EQ(settings->value("capture/mode").toString(), "record");
  EXPECT_EQ(settings->value("server/address").toString(), address);
}

// The host session before this one left its set-up: the bridge state, the
// first panel and the first device set-up all start from it.
TEST(settings, kept_set_up_is_what_the_plugin_loads_with) {
  keep({{"server/address", "10.1.2.3:9000"},
        {"sensitivity", 0.4},
        {"face/capture", false},
        {"face/mouth", false},
        {"body/part", 1},
        {"capture/mode", "record"}});
  open_panel();
  EXPECT_EQ(bridge_attr("sensitivity").cast<double>(), 0.4);
  EXPECT_FALSE(bridge_attr("do_facecap").cast<bool>());
  EXPECT_EQ(bridge_attr("mouth_strength").cast<int>(), 0);
  EXPECT_EQ(bridge_attr("jaw_strength").cast<int>(), 1);
  EXPECT_EQ(bridge_attr("part_index").cast<long>(), 1);

  EXPECT_EQ(widget<QLineEdit>("qtServerEdit").text(), "10.1.2.3:9000");
  EXPECT_EQ(widget<QAbstractSlider>("qtSlider").value(), 4);
  EXPECT_FALSE(checked("qtFacecapBtn"));
  EXPECT_FALSE(checked("qtMouthBtn"));
  EXPECT_TRUE(checked("qtJawBtn"));
  EXPECT_EQ(widget<QComboBox>("qtAvatarPartComboBox").currentIndex(), 1);
  EXPECT_TRUE(checked("qtRecordRdo"));
  EXPECT_EQ(widget<QComboBox>("qtAvatarsComboBox").currentIndex(), 0) << "the scene's first";

  EXPECT_EQ(called_with("RIBodySetting.SetActivePart"), "EBodyActivePart_UpperBody");
  EXPECT_EQ(journal_count("RIMocapManager.AddFacialDevice"), 0u);
}

// A value that is missing, of another kind or out of range leaves the default,
// with nothing said.
TEST(settings, values_that_do_not_fit_leave_the_defaults) {
  keep({{"server/address", "127.0.0.1:99999"},
        {"server/recent", "no address"},
        {"sensitivity", 1.5},
        {"face/capture", "maybe"},
        {"face/brow", 0},
        {"face/eye", QStringList{"false"}},
        {"body/part", 3},
        {"capture/mode", "live"}});
  Console console;
  open_panel();
  EXPECT_EQ(bridge_attr("sensitivity").cast<double>(), 1.0);
  EXPECT_TRUE(bridge_attr("do_facecap").cast<bool>());
  EXPECT_EQ(bridge_attr("brow_strength").cast<int>(), 1);
  EXPECT_EQ(bridge_attr("eye_strength").cast<int>(), 1);
  EXPECT_EQ(bridge_attr("part_index").cast<long>(), 0);
  EXPECT_EQ(widget<QLineEdit>("qtServerEdit").text(), "127.0.0.1:8765");
  EXPECT_TRUE(checked("qtPreviewRdo"));
  EXPECT_EQ(widget<QLineEdit>("qtServerEdit").completer()->model()->rowCount(), 0);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.err(), "");
}

QStringList offered(QCompleter& completer, const QString& typed) {
  completer.setCompletionPrefix(typed);
  QStringList rows;
  for (int row = 0; row < completer.completionModel()->rowCount(); ++row)
    rows << completer.completionModel()->index(row, 0).data().toString();
  return rows;
}

// Whether or not a server answered: the address of each Connect is kept.
TEST(settings, server_field_offers_the_last_five_addresses_newest_first) {
  open_panel();
  auto& field = widget<QLineEdit>("qtServerEdit");
  for (const char* address : {"127.0.0.1:1", "127.0.0.2:2", "127.0.0.3:3", "127.0.0.4:4",
                              "127.0.0.5:5", "127.0.0.6:6", "127.0.0.3:3"}) {
    field.setText(address);
    widget<QAbstractButton>("qtConnectBtn").click();
  }
  ASSERT_NE(field.completer(), nullptr);
  const QStringList newest_first{"127.0.0.3:3", "127.0.0.6:6", "127.0.0.5:5", "127.0.0.4:4",
                                 "127.0.0.2:2"};
  EXPECT_EQ(offered(*field.completer(), "127"), newest_first);
  EXPECT_EQ(offered(*field.completer(), "127.0.0.5"), QStringList{"127.0.0.5:5"});
  // A panel built anew offers the same, its field naming the last.
  choose_menu_entry();
  auto& rebuilt = widget<QLineEdit>("qtServerEdit");
  EXPECT_EQ(rebuilt.text(), "127.0.0.3:3");
  EXPECT_EQ(offered(*rebuilt.completer(), "1"), newest_first);
}

}  // namespace
}  // namespace orvinta::testing
