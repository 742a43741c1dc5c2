// A host embeds Quorra.UserControl1 as an outside program does: the library (over the scripted
// tablet) registered in a temporary prefix, created by ProgID, placed on the host's window
// through its control site, driven by late binding, its events taken through a sink.
#include "sigcontrol/user_control1.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/control_site.h"
#include "sigcontrol/sigcontrol_test_support.h"

namespace sigcontrol {
namespace {

namespace fs = std::filesystem;
using namespace platform::com;
using testsupport::kLinkRoot;

// Gives each test its own registered copy of the library. Tests that need a window call embed();
// the others only create objects or read the registry.
class EmbeddedControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // The workstation files have to exist before the control is shown.
    testsupport::WriteWorkstation(prefix);
    folder = prefix.host("C:\\KEL");
    fs::create_directories(folder);
    library = folder / "libQuorra.so";
    // The copy is what gets registered and loaded, and script() later opens the same path to reach
    // that loaded instance.
    fs::copy_file(KEL_QUORRA_SCRIPTED, library);
    ASSERT_EQ(registerServerLibrary(library), S_OK);
  }
  void TearDown() override {
    // Order matters: the interface pointers are released while the library is still loaded, then
    // the window goes, and only then may COM unload the library. In tests without embed() the
    // window is null, and deleting null does nothing.
    control.reset();
    site.reset();
    delete window;
    CoFreeUnusedLibraries();
  }

  // Creates the control, places it on the host's window, advises the sink and shows it.
  void embed() {
    ASSERT_EQ(createInstance("Quorra.UserControl1", control), S_OK);
    ASSERT_EQ(control.as(site), S_OK);
    window = new QWidget;
    ASSERT_EQ(site->SetParentWidget(window), S_OK);
    QWidget* widget = nullptr;
    ASSERT_EQ(site->GetWidget(&widget), S_OK);
    ASSERT_EQ(widget->parentWidget(), window);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control.as(container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID___UserControl1, point.put()), S_OK);
    // Only a controlShutdown event with exactly one argument that converts to an integer is
    // recorded, so a malformed event shows up as a missing entry.
    sink = makeObject<EventSink>(DIID___UserControl1, [this](DISPID id, std::span<Variant> args) {
      int32_t canc = -1;
      if (id == DISPID_controlShutdown && args.size() == 1 && SUCCEEDED(args[0].toInt32(canc)))
        events.push_back(canc);
    });
    DWORD cookie = 0;
    // Advised before Shown, so that an event fired while the control starts would not be missed.
    ASSERT_EQ(point->Advise(sink.get(), &cookie), S_OK);
    window->show();
    ASSERT_EQ(site->Shown(), S_OK);
  }

  // A member by name, as a late-binding host calls it.
  HRESULT call(const char* name, uint16_t flags, std::vector<Variant> args = {},
               Variant* result = nullptr) {
    // An unknown name returns its error here, without reaching Invoke. For a property, the flags
    // choose between get and put, as both have the same id.
    DISPID id = 0;
    if (HRESULT hr = control->GetIDsOfNames(name, &id); FAILED(hr)) return hr;
    return control->Invoke(id, flags, args, result, nullptr, nullptr);
  }

  // A step of the scripted tablet inside the library.
  std::string script(const char* step) {
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the control
    // must have been created first. Loading a second time would not reach the tablet that the
    // control uses.
    void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_TRUE(h);
    auto fn = reinterpret_cast<int (*)(const char*, char*, size_t)>(dlsym(h, "KelQuorraScript"));
    EXPECT_TRUE(fn);
    // The library cuts its answer to 4095 characters plus a zero byte; returning c_str() drops the
    // unused rest of the buffer.
    std::string out(4096, '\0');
    EXPECT_EQ(fn(step, out.data(), out.size()), 0) << step;
    // Gives back the reference dlopen took, which would otherwise keep the library loaded after
    // TearDown.
    dlclose(h);
    return out.c_str();
  }

  testing_support::TempPrefix prefix;
  fs::path folder, library;
  ComPtr<IDispatch> control;
  ComPtr<IControlSite> site;
  ComPtr<IDispatch> sink;
  QWidget* window = nullptr;
  std::vector<int32_t> events;
};

TEST_F(EmbeddedControl, RegisteredWithTheControlKeysBesideTheAddressClass) {
  const std::string key = "Software\\Classes\\CLSID\\{5AC87401-945B-46E2-BC93-09F31F7BA444}";
  EXPECT_TRUE(platform::regKeyExists(HKEY_LOCAL_MACHINE, key + "\\Control"));
  EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE, key + "\\MiscStatus", ""),
            std::to_string(kVisibleControlMiscStatus));
  EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE,
                                    "Software\\Classes\\Quorra.UserControl1\\CLSID", ""),
            "{5AC87401-945B-46E2-BC93-09F31F7BA444}");
  EXPECT_EQ(platform::regReadString(HKEY_LOCAL_MACHINE,
                                    "Software\\Classes\\Quorra.clsMACAddress\\CLSID", ""),
            "{3A6CBDAC-25BC-43E0-B95A-F5E56504AD7A}");
  // The address class has no window, so it must not carry the Control key that marks UserControl1
  // as placeable.
  EXPECT_FALSE(platform::regKeyExists(
      HKEY_LOCAL_MACHINE,
      "Software\\Classes\\CLSID\\{3A6CBDAC-25BC-43E0-B95A-F5E56504AD7A}\\Control"));
}

TEST_F(EmbeddedControl, AcceptedSignatureIsSavedForTheShopReferenceAndTheHostIsTold) {
  embed();
  // Shop is set before setinvnumber, which builds the label from both values.
  ASSERT_EQ(call("Shop", DISPATCH_PROPERTYPUT, {Variant(int32_t{1})}), S_OK);
  ASSERT_EQ(call("xInvNumber", DISPATCH_PROPERTYPUT, {Variant("42")}), S_OK);
  ASSERT_EQ(call("setinvnumber", DISPATCH_METHOD), S_OK);
  Variant number;
  ASSERT_EQ(call("xInvNumber", DISPATCH_PROPERTYGET, {}, &number), S_OK);
  EXPECT_EQ(number.text(), "42");
  script("sign 10");
  script("touch 0");
  ASSERT_EQ(call("OkayClick", DISPATCH_METHOD), S_OK);
  const std::string image = prefix.readFile(std::string(kLinkRoot) + "\\sign\\shop\\SR42.jpg");
  // Ensures that the substr calls below stay in range; on an empty file, size() - 2 would wrap
  // around.
  ASSERT_GE(image.size(), 4u);
  // FF D8 FF opens a JPEG file and FF D9 ends it, so both ends of the image are known to have been
  // written.
  EXPECT_EQ(image.substr(0, 3), "\xFF\xD8\xFF") << "a JPEG file";
  EXPECT_EQ(image.substr(image.size() - 2), "\xFF\xD9");
  EXPECT_EQ(events, std::vector<int32_t>{0});
  EXPECT_EQ(script("messages"), "");
}

TEST_F(EmbeddedControl, ASignatureThatCannotBeWrittenFailsTheCallAndTellsTheHost) {
  // Removing the target folder is what makes the write fail, since the control does not create it.
  std::filesystem::remove_all(prefix.host(std::string(kLinkRoot) + "\\sign\\invoice"));
  embed();
  ASSERT_EQ(call("xInvNumber", DISPATCH_PROPERTYPUT, {Variant("77")}), S_OK);
  ASSERT_EQ(call("setinvnumber", DISPATCH_METHOD), S_OK);
  script("sign 10");
  // Clears any earlier error, so that the one read below can only come from this OkayClick.
  ClearErrorInfo();
  EXPECT_TRUE(FAILED(call("OkayClick", DISPATCH_METHOD)));
  const auto error = GetErrorInfo();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->description, "Signature Not Saved!  Cannot write " + std::string(kLinkRoot) +
                                    "\\sign\\invoice\\77.jpg");
  // The failure reaches the host twice, as the failed call and as the event with 1, and the clerk
  // sees it in a message.
  EXPECT_EQ(events, std::vector<int32_t>{1});
  EXPECT_NE(script("messages").find("Signature Not Saved!"), std::string::npos);
  EXPECT_FALSE(platform::folderExists(std::string(kLinkRoot) + "\\sign\\invoice"))
      << "nothing creates the signature folders";
}

TEST_F(EmbeddedControl, DeclineTellsTheHostAndWritesNothing) {
  embed();
  ASSERT_EQ(call("xInvNumber", DISPATCH_PROPERTYPUT, {Variant("42")}), S_OK);
  ASSERT_EQ(call("setinvnumber", DISPATCH_METHOD), S_OK);
  script("sign 10");
  QPushButton* decline = nullptr;
  // The button is not part of the COM interface, so it is looked up in the window's widget tree.
  // The ampersand is Qt's shortcut marker and belongs to the text.
  for (QPushButton* b : window->findChildren<QPushButton*>())
    if (b->text() == "&Decline") decline = b;
  ASSERT_TRUE(decline);
  decline->click();
  EXPECT_EQ(events, std::vector<int32_t>{1});
  EXPECT_FALSE(platform::fileExists(std::string(kLinkRoot) + "\\sign\\invoice\\42.jpg"));
  // "calls" returns the recorded tablet calls one per line, so a single search covers them all.
  EXPECT_EQ(script("calls").find("call 71"), std::string::npos);
}

TEST_F(EmbeddedControl, PersistedPropertiesRoundTripThroughTheBag) {
  // Created without embed(): persistence needs neither a window nor a prepared tablet.
  ASSERT_EQ(createInstance("Quorra.UserControl1", control), S_OK);
  ComPtr<IPersistProperties> persist;
  ASSERT_EQ(control.as(persist), S_OK);
  ASSERT_EQ(persist->InitNew(), S_OK);
  PropertyBag bag;
  ASSERT_EQ(persist->Save(bag), S_OK);
  EXPECT_EQ(bag.at("Shop").int32(), 0);
  EXPECT_EQ(bag.at("xInvNumber").int32(), 0);
  EXPECT_EQ(bag.at("xInvolRecord").int32(), 0);
  // Shop is stored as text here, and Load converts "1" to the integer 1 read back below.
  // xInvolRecord is left out and falls back to 0.
  ASSERT_EQ(persist->Load({{"Shop", Variant("1")}, {"xInvNumber", Variant("SR9")}}), S_OK);
  Variant shop;
  ASSERT_EQ(call("Shop", DISPATCH_PROPERTYGET, {}, &shop), S_OK);
  EXPECT_EQ(shop.int32(), 1);
  // Released before TearDown, which may unload the library that holds the object's code.
  persist.reset();
}

TEST_F(EmbeddedControl, AddressClassAnswersByLateBinding) {
  ComPtr<IDispatch> address;
  ASSERT_EQ(createInstance("Quorra.clsMACAddress", address), S_OK);
  DISPID id = 0;
  ASSERT_EQ(address->GetIDsOfNames("GetMACAddress", &id), S_OK);
  EXPECT_EQ(id, 0x60030000);
  Variant result;
  ASSERT_EQ(address->Invoke(id, DISPATCH_METHOD, {}, &result, nullptr, nullptr), S_OK);
  ASSERT_EQ(result.type(), Variant::Type::Text);
  const std::string mac = result.text();
  // Two answers pass: empty text, or twelve characters, which is six address bytes at two hex
  // digits each without separators.
  EXPECT_TRUE(mac.empty() || mac.size() == 12) << mac;
}

}  // namespace
}  // namespace sigcontrol
