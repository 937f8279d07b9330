// Programs: named sets of the 50 parameter values, the factory programs and
// the bank of 64 programs the plug-in keeps.
#pragma once

#include <array>
#include <cstdint>

#include "params/Parameters.h"

namespace corvane {

constexpr int32_t kProgramNameSize = 24;  // 23 characters and the terminator
constexpr int32_t kNumPrograms = 64;
constexpr int32_t kNumFactoryPrograms = 61;  // "Default" and programs 1..60

// Orvo is the maker's name; the system's own classes carry it.
struct OrvoProgram {
    OrvoProgram();  // the Init values (the parameter defaults), named "Init"

    // Copies name, cut to 23 characters.
    void setName(const char* name);

    std::array<float, kNumParams> values;
    char name[kProgramNameSize];
};

// Factory program 0..60, as every front end offers it.
OrvoProgram factoryProgram(int32_t number);

// Where program changes write and read parameter values.
class ParameterStore {
public:
    virtual void setParameter(int32_t index, float value) = 0;
    virtual float getParameter(int32_t index) const = 0;

protected:
    ~ParameterStore() = default;
};

class ProgramBank {
public:
    // The factory programs in 0..60, "Init" records in 61..63; program 0 current.
    ProgramBank();

    int32_t current() const { return current_; }
    const OrvoProgram& program(int32_t number) const { return programs_[number]; }

    // Writes every value of the current program in index order.
    void applyAll(ParameterStore& store) const;

    // Keeps the live values in the current program, then makes number current
    // and writes its values in the order that lets delay times follow the
    // line modes. Numbers outside 0..63 are ignored.
    void select(int32_t number, ParameterStore& store);

    void renameCurrent(const char* name) { programs_[current_].setName(name); }

    // A program named "Init" is shown with its number counted from 1.
    void currentName(char* text) const { nameOf(current_, text); }
    bool nameIndexed(int32_t number, char* text) const;

    // Copies the current record as the bank holds it; false outside 0..63.
    bool copyCurrentTo(int32_t destination);

    // Puts a record in place as it stands, writing no value, for a bank
    // restored from saved state; false outside 0..63.
    bool replace(int32_t number, const OrvoProgram& program);

private:
    void nameOf(int32_t number, char* text) const;

    std::array<OrvoProgram, kNumPrograms> programs_;
    int32_t current_ = 0;
};

}  // namespace corvane
