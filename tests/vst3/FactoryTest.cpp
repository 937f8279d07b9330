// The module as a host scans it: its entry points, the factory's records
// and the bundle's moduleinfo.json, which must say what the factory says.
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/vst3/LoadedVst3.h"
#include "vst3/kit/Vst3View.h"

namespace corvane::test {
namespace {

std::string hexOf(const uint8_t* cid) {
    // Four words as written: on this platform the bytes keep their order.
    std::string text;
    char digits[3];
    for (int32_t i = 0; i < 16; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", cid[i]);
        text += digits;
    }
    return text;
}

std::string moduleInfo() {
    std::ifstream file(std::string(CORVANE_VST3_BUNDLE) + "/Contents/Resources/moduleinfo.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The string value of "key" in the JSON text, or "" if it has none.
std::string jsonString(const std::string& json, const std::string& key) {
    std::smatch match;
    return std::regex_search(json, match, std::regex("\"" + key + "\": *\"([^\"]*)\"")) ? match[1].str() : "";
}

using Factory = LoadedVst3;

TEST_F(Factory, TellsOneEffectClassInEveryRecordAlike) {
    IPluginFactory* factory = module->factory();
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, CORVANE_VENDOR);
    EXPECT_EQ(info.flags & PFactoryInfo::kUnicode, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo one;
    ASSERT_EQ(factory->getClassInfo(0, &one), kResultOk);
    EXPECT_STREQ(one.category, "Audio Module Class");
    EXPECT_STREQ(one.name, "Corvane");
    EXPECT_EQ(one.cardinality, kManyInstances);

    auto* two = queryAs<IPluginFactory2>(factory);
    auto* three = queryAs<IPluginFactory3>(factory);
    ASSERT_TRUE(two && three);
    PClassInfo2 info2;
    PClassInfoW infoW;
    ASSERT_EQ(two->getClassInfo2(0, &info2), kResultOk);
    ASSERT_EQ(three->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, one.cid, 16), 0);
    EXPECT_EQ(std::memcmp(infoW.cid, one.cid, 16), 0);
    EXPECT_STREQ(info2.subCategories, "Fx|Delay");
    EXPECT_STREQ(info2.vendor, CORVANE_VENDOR);
    EXPECT_EQ(narrow(infoW.name, 64), "Corvane");
    EXPECT_EQ(narrow(infoW.vendor, 64), info2.vendor);
    EXPECT_EQ(narrow(infoW.version, 64), info2.version);
    EXPECT_STREQ(infoW.category, one.category);
    two->release();
    three->release();
}

TEST_F(Factory, RefusesWhatItDoesNotMake) {
    IPluginFactory* factory = module->factory();
    PClassInfo info;
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(-1, &info), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);

    void* object = reinterpret_cast<void*>(1);
    const uint8_t otherClass[16] = {1, 2, 3};
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(otherClass), IComponent::iid.data(), &object),
              kNoInterface);
    EXPECT_EQ(object, nullptr);
    // A class it makes, asked for an interface it does not have.
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid), IBStream::iid.data(), &object),
              kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->createInstance(nullptr, IComponent::iid.data(), &object), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid), IComponent::iid.data(), nullptr),
              kInvalidArgument);
}

TEST_F(Factory, ComponentIsItsOwnProcessorAndController) {
    void* object = nullptr;
    EXPECT_EQ(component->queryInterface(FUnknown::iid.data(), &object), kResultOk);
    EXPECT_EQ(object, static_cast<void*>(component));
    static_cast<FUnknown*>(object)->release();
    EXPECT_EQ(component->queryInterface(IPluginFactory::iid.data(), &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    TUID controllerClass;
    EXPECT_NE(component->getControllerClassId(controllerClass), kResultOk);
    // The panel is its one view.
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(controller->createView("other"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
}

TEST_F(Factory, ModuleInfoSaysWhatTheFactorySays) {
    const std::string json = moduleInfo();
    ASSERT_FALSE(json.empty());
    PClassInfo2 info2;
    auto* two = queryAs<IPluginFactory2>(module->factory());
    ASSERT_TRUE(two);
    ASSERT_EQ(two->getClassInfo2(0, &info2), kResultOk);
    two->release();
    EXPECT_EQ(jsonString(json, "CID"), hexOf(info2.cid));
    EXPECT_EQ(jsonString(json, "Category"), info2.category);
    EXPECT_EQ(jsonString(json, "Name"), info2.name);
    EXPECT_EQ(jsonString(json, "Vendor"), info2.vendor);
    EXPECT_EQ(jsonString(json, "Version"), info2.version);
    EXPECT_EQ(jsonString(json, "SDKVersion"), info2.sdkVersion);
    EXPECT_NE(json.find("\"Sub Categories\": [\"Fx\", \"Delay\"]"), std::string::npos);
}

// Where the bundle layout puts this processor's Linux binary.
#if defined(__aarch64__)
constexpr char kPlatformBinary[] = "/Contents/aarch64-linux/Corvane.so";
#elif defined(__i386__)
constexpr char kPlatformBinary[] = "/Contents/i386-linux/Corvane.so";
#else
constexpr char kPlatformBinary[] = "/Contents/x86_64-linux/Corvane.so";
#endif

TEST(Module, LoadsFromTheFolderOfItsPlatformInTheBundle) {
    std::string error;
    auto module = Module::load(CORVANE_VST3_BUNDLE, error);
    ASSERT_TRUE(module) << error;
    EXPECT_NE(module->file().find(kPlatformBinary), std::string::npos);
    EXPECT_FALSE(Module::load(std::string(CORVANE_VST3_BUNDLE) + "/Contents/Resources", error));
    EXPECT_NE(error.find("cannot load"), std::string::npos);
}

}  // namespace
}  // namespace corvane::test
