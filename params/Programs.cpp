#include "params/Programs.h"

#include <cstdio>
#include <cstring>

namespace corvane {

namespace {
bool isProgram(int32_t number) { return number >= 0 && number < kNumPrograms; }
}  // namespace

OrvoProgram::OrvoProgram() : name{} {
    for (int32_t i = 0; i < kNumParams; ++i) values[i] = kParameters[i].defaultValue;
    setName("Init");
}

void OrvoProgram::setName(const char* text) {
    std::strncpy(name, text, kProgramNameSize - 1);
    name[kProgramNameSize - 1] = '\0';
}

ProgramBank::ProgramBank() {
    for (int32_t n = 0; n < kNumFactoryPrograms; ++n) programs_[n] = factoryProgram(n);
}

void ProgramBank::applyAll(ParameterStore& store) const {
    const OrvoProgram& program = programs_[current_];
    for (int32_t i = 0; i < kNumParams; ++i) store.setParameter(i, program.values[i]);
}

void ProgramBank::select(int32_t number, ParameterStore& store) {
    if (!isProgram(number)) return;
    OrvoProgram& leaving = programs_[current_];
    for (int32_t i = 0; i < kNumParams; ++i) leaving.values[i] = store.getParameter(i);
    current_ = number;

    const OrvoProgram& program = programs_[number];
    const auto set = [&](int32_t index) { store.setParameter(index, program.values[index]); };
    const auto isOn = [&](int32_t index) { return store.getParameter(index) == 1.0f; };
    for (int32_t i = kMainIn; i <= kDlyRMode; ++i) set(i);
    // A line in note mode takes its range and time from the tempo.
    const auto setLine = [&](int32_t mode, int32_t num, int32_t den, int32_t range, int32_t time) {
        const bool note = isOn(mode);
        set(note ? num : range);
        set(note ? den : time);
    };
    setLine(kDlyLMode, kDlyLNum, kDlyLDen, kDlyLRange, kDlyLTime);
    setLine(kDlyRMode, kDlyRNum, kDlyRDen, kDlyRRange, kDlyRTime);
    set(kModLfoMode);
    if (isOn(kModLfoMode)) {
        set(kModLfoNum);
        set(kModLfoDen);
    }
    for (int32_t i = kRvbMode; i <= kDlyLink; ++i) set(i);
}

bool ProgramBank::nameIndexed(int32_t number, char* text) const {
    if (!isProgram(number)) return false;
    nameOf(number, text);
    return true;
}

bool ProgramBank::copyCurrentTo(int32_t destination) {
    if (!isProgram(destination)) return false;
    programs_[destination] = programs_[current_];
    return true;
}

bool ProgramBank::replace(int32_t number, const OrvoProgram& program) {
    if (!isProgram(number)) return false;
    programs_[number] = program;
    return true;
}

void ProgramBank::nameOf(int32_t number, char* text) const {
    const char* name = programs_[number].name;
    if (std::strcmp(name, "Init") == 0)
        std::snprintf(text, kProgramNameSize, "Init %d", static_cast<int>(number + 1));
    else
        std::strcpy(text, name);
}

}  // namespace corvane
