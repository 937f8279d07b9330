// A fixture that loads the built bundle and creates one Corvane through its
// factory, as a VST 3 host does, with the interfaces a host asks of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hosts/vst3/Vst3Host.h"

namespace corvane::test {

using namespace vst3;
using namespace vst3host;

class LoadedVst3 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(open()); }
    void TearDown() override { close(); }

    void open() {
        std::string error;
        module = Module::load(CORVANE_VST3_BUNDLE, error);
        ASSERT_TRUE(module) << error;
        PClassInfo info;
        ASSERT_EQ(module->factory()->getClassInfo(0, &info), kResultOk);
        void* object = nullptr;
        ASSERT_EQ(module->factory()->createInstance(reinterpret_cast<const char*>(info.cid),
                                                    IComponent::iid.data(), &object),
                  kResultOk);
        component = static_cast<IComponent*>(object);
        ASSERT_EQ(component->initialize(nullptr), kResultOk);
        processor = queryAs<IAudioProcessor>(component);
        controller = queryAs<IEditController>(component);
        units = queryAs<IUnitInfo>(component);
        ASSERT_TRUE(processor && controller && units);
    }

    void close() {
        for (FUnknown* i : std::initializer_list<FUnknown*>{units, controller, processor})
            if (i) i->release();
        if (component) {
            component->terminate();
            component->release();
        }
        units = nullptr;
        controller = nullptr;
        processor = nullptr;
        component = nullptr;
        module.reset();
    }

    // Set up for 32-bit stereo at `rate` and activated.
    void activate(double rate = 44100.0, int32_t largestBlock = 4096) {
        ProcessSetup setup{kRealtime, kSample32, largestBlock, rate};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(1), kResultOk);
        ASSERT_EQ(processor->setProcessing(1), kResultOk);
    }

    std::vector<uint8_t> componentState() {
        MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), kResultOk);
        return stream.bytes;
    }

    std::unique_ptr<Module> module;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IUnitInfo* units = nullptr;
};

// One block of stereo audio through process, with its own buffers.
struct Block {
    explicit Block(int32_t frames)
        : inL(static_cast<size_t>(frames)), inR(inL.size()), outL(inL.size()), outR(inL.size()) {
        in.numChannels = 2;
        in.silenceFlags = 0;
        in.channelBuffers32 = inPointers;
        out.numChannels = 2;
        out.silenceFlags = 0;
        out.channelBuffers32 = outPointers;
        data = ProcessData{kRealtime, kSample32, frames, 1, 1, &in, &out, &changes, &reported, nullptr, nullptr,
                           nullptr};
    }
    std::vector<float> inL, inR, outL, outR;
    float* inPointers[2] = {inL.data(), inR.data()};
    float* outPointers[2] = {outL.data(), outR.data()};
    AudioBusBuffers in{}, out{};
    ParameterChangeList changes, reported;
    ProcessData data{};
};

}  // namespace corvane::test
