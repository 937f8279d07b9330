#pragma once
// Case names from the parameter table and the factory bank.

#include <cstdint>
#include <string>

#include "params/Parameters.h"
#include "params/Programs.h"
#include "tests/support/CaseName.h"

namespace corvane::test {

// A parameter and a value for it: "Dly_L_Time_0_0005"; an index outside the
// table as "NoParameter50_0_5".
inline std::string parameterCaseName(int32_t index, float value) {
    const std::string parameter =
        index >= 0 && index < kNumParams ? caseName(kParameters[index].name) : "NoParameter" + numberName(index);
    return parameter + "_" + numberName(value);
}

// A factory program by its number and name: "Program20_Synesthesia".
inline std::string programCaseName(int32_t number) {
    return "Program" + std::to_string(number) + "_" + caseName(factoryProgram(number).name);
}

}  // namespace corvane::test
