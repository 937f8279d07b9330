// The UI's Turtle against the port layout, and the bundle as a host reads it
// through liblilv: the plug-in names one X11 UI in its own binary, and the
// UI asks for what it needs.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <string>

#include "lv2/Identity.h"
#include "lv2/Ports.h"
#include "lv2/ui/UiTurtle.h"

namespace corvane::lv2 {
namespace {

int32_t count(const std::string& text, const std::string& part) {
    int32_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(UiTurtle, NotifiesTheMeterPortsAlone) {
    const std::string turtle = uiTurtle();
    EXPECT_EQ(count(turtle, "ui:portNotification"), 1);
    EXPECT_EQ(count(turtle, "ui:portIndex "), 2);
    EXPECT_EQ(count(turtle, "ui:portIndex " + std::to_string(kMeterLeft) + " ;"), 1);
    EXPECT_EQ(count(turtle, "ui:portIndex " + std::to_string(kMeterRight) + " ;"), 1);
    EXPECT_EQ(count(turtle, "ui:protocol ui:floatProtocol"), 2);
    EXPECT_EQ(count(turtle, std::string("ui:plugin <") + kPluginUri + "> ;"), 2);
}

class BundleUi : public ::testing::Test {
protected:
    void SetUp() override {
        world = lilv_world_new();
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, CORVANE_LV2_BUNDLE "/");
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, kPluginUri);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        ASSERT_NE(plugin, nullptr);
        uis = lilv_plugin_get_uis(plugin);
    }
    void TearDown() override {
        if (uis) lilv_uis_free(uis);
        lilv_world_free(world);
    }
    bool uiHas(const char* property, const char* object) {
        LilvNode* uiUri = lilv_new_uri(world, kUiUri);
        lilv_world_load_resource(world, uiUri);
        LilvNode* p = lilv_new_uri(world, property);
        LilvNode* o = lilv_new_uri(world, object);
        const bool has = lilv_world_ask(world, uiUri, p, o);
        lilv_node_free(o);
        lilv_node_free(p);
        lilv_node_free(uiUri);
        return has;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvUIs* uis = nullptr;
};

TEST_F(BundleUi, PluginHasOneX11UiInItsOwnBinary) {
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    EXPECT_STREQ(lilv_node_as_uri(lilv_ui_get_uri(ui)), kUiUri);
    LilvNode* x11 = lilv_new_uri(world, LV2_UI__X11UI);
    EXPECT_TRUE(lilv_ui_is_a(ui, x11));
    lilv_node_free(x11);
    const std::string binary = lilv_node_as_uri(lilv_ui_get_binary_uri(ui));
    EXPECT_EQ(binary.substr(binary.rfind('/') + 1), kUiBinaryName);
    EXPECT_NE(binary, lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)));
}

struct UiStatementCase {
    const char* name;
    const char* property;
    const char* object;
};

class UiStatement : public BundleUi, public ::testing::WithParamInterface<UiStatementCase> {};

TEST_P(UiStatement, IsInTheBundle) {
    EXPECT_TRUE(uiHas(GetParam().property, GetParam().object));
}

INSTANTIATE_TEST_SUITE_P(
    Ui, UiStatement,
    ::testing::Values(UiStatementCase{"idleInterfaceRequired", LV2_CORE__requiredFeature, LV2_UI__idleInterface},
                      UiStatementCase{"idleInterfaceGiven", LV2_CORE__extensionData, LV2_UI__idleInterface},
                      UiStatementCase{"parentRequired", LV2_CORE__requiredFeature, LV2_UI__parent},
                      UiStatementCase{"noUserResize", LV2_CORE__optionalFeature, LV2_UI__noUserResize},
                      UiStatementCase{"touchOptional", LV2_CORE__optionalFeature, LV2_UI__touch}),
    [](const ::testing::TestParamInfo<UiStatementCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvane::lv2
