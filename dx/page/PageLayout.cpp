#include "PageLayout.h"

namespace corvane::dx {
namespace {

using K = ControlKind;

constexpr std::array<PageControl, kPageControlCount> kControls{{
    {1000, K::Knob, 3, 162, 29, 37, 36, 0.0f},
    {1001, K::Knob, 4, 162, 93, 37, 36, 0.0f},
    {1002, K::Knob, 5, 209, 29, 37, 36, 0.0f},
    {1003, K::Knob, 6, 209, 93, 37, 36, 1.0f},
    {1004, K::Knob, 16, 439, 29, 36, 36, 1.0f},
    {1005, K::Knob, 17, 486, 29, 36, 36, 0.0f},
    {1006, K::Knob, 14, 533, 29, 36, 36, 0.5f},
    {1007, K::Knob, 22, 600, 29, 36, 36, 0.0f},
    {1008, K::Knob, 0, 672, 29, 37, 36, 0.5f},
    {1009, K::Knob, 2, 719, 29, 37, 36, 0.5f},
    {1010, K::Knob, 1, 766, 29, 37, 36, 0.5f},
    {1011, K::Knob, 10, 392, 93, 36, 37, 0.5f},
    {1012, K::Knob, 11, 439, 93, 37, 37, 0.5f},
    {1013, K::Knob, 13, 486, 93, 37, 37, 1.0f},
    {1014, K::Knob, 23, 532, 93, 37, 37, 0.0f},
    {1015, K::Knob, 18, 599, 93, 36, 36, 0.5f},
    {1016, K::Knob, 19, 646, 93, 36, 36, 0.5f},
    {1017, K::Knob, 41, 758, 93, 37, 36, 0.1f},
    {1018, K::Knob, 42, 805, 93, 36, 36, 0.5f},
    {1069, K::DragStrip, 37, 113, 48, 11, 22, 0.0f},
    {1070, K::DragStrip, 38, 113, 112, 11, 22, 0.0f},
    {1071, K::DragStrip, 25, 293, 21, 71, 25, 0.0f},
    {1019, K::PushButton, 49, 67, 70, 24, 20, 0.0f},
    {1020, K::PushButton, 7, 258, 27, 24, 20, 0.0f},
    {1021, K::PushButton, 20, 258, 54, 24, 20, 0.0f},
    {1022, K::PushButton, 8, 258, 91, 24, 20, 0.0f},
    {1023, K::PushButton, 21, 258, 118, 24, 20, 0.0f},
    {1024, K::PushButton, 43, 814, 44, 25, 22, 0.0f},
    {1026, K::Switch, 26, 87, 25, 27, 13, 0.0f},
    {1027, K::Switch, 27, 87, 89, 27, 13, 0.0f},
    {1028, K::Switch, 32, 122, 25, 30, 13, 0.0f},
    {1029, K::Switch, 33, 122, 89, 30, 13, 0.0f},
    {1030, K::Switch, 34, 321, 89, 22, 12, 0.0f},
    {1031, K::Switch, 24, 397, 25, 31, 11, 0.0f},
    {1032, K::Switch, 15, 397, 55, 31, 11, 0.0f},
    {1033, K::Switch, 39, 721, 89, 23, 12, 0.0f},
    {1034, K::Switch, 40, 721, 120, 23, 12, 0.0f},
    {1035, K::Lamp, kTagLeftLamp, 59, 19, 7, 40, 0.0f},
    {1036, K::Lamp, kTagRightLamp, 59, 83, 7, 40, 0.0f},
    {1037, K::Lamp, 46, 290, 82, 8, 26, 0.0f},
    {1038, K::Lamp, 44, 382, 19, 6, 25, 0.0f},
    {1039, K::Lamp, 45, 585, 19, 7, 25, 0.0f},
    {1040, K::Lamp, 47, 584, 83, 8, 26, 0.0f},
    {1041, K::Lamp, kTagActiveLamp, 657, 18, 7, 35, 0.0f},
    {1042, K::Lamp, 48, 697, 82, 7, 26, 0.0f},
    {1043, K::Lamp, 72, 371, 81, 14, 10, 0.0f},
    {1044, K::Lamp, 73, 371, 91, 14, 11, 0.0f},
    {1045, K::Lamp, 74, 371, 102, 14, 12, 0.0f},
    {1046, K::Lamp, 75, 371, 114, 14, 12, 0.0f},
    {1047, K::Lamp, 76, 371, 126, 14, 12, 0.0f},
    {1048, K::KickButton, 66, 91, 50, 19, 19, 0.0f},
    {1049, K::KickButton, 67, 127, 50, 20, 19, 0.0f},
    {1050, K::KickButton, 68, 91, 114, 19, 19, 0.0f},
    {1051, K::KickButton, 69, 128, 114, 19, 19, 0.0f},
    {1052, K::KickButton, 70, 305, 114, 19, 19, 0.0f},
    {1053, K::KickButton, 71, 341, 114, 19, 19, 0.0f},
    {kIdLeftMeter, K::FilmStrip, -1, 43, 23, 7, 45, 0.0f},
    {kIdRightMeter, K::FilmStrip, -1, 43, 87, 7, 45, 0.0f},
    {1056, K::FilmStrip, -1, 298, 26, 13, 16, 0.0f},
    {1057, K::FilmStrip, -1, 314, 26, 13, 16, 0.0f},
    {1058, K::FilmStrip, -1, 330, 26, 13, 16, 0.0f},
    {1059, K::FilmStrip, -1, 347, 26, 13, 16, 0.0f},
    {1060, K::FilmStrip, -1, 311, 40, 3, 2, 0.0f},
    {1061, K::FilmStrip, -1, 327, 40, 3, 2, 0.0f},
    {1062, K::FilmStrip, -1, 343, 40, 3, 2, 0.0f},
    {1063, K::FilmStrip, -1, 311, 30, 3, 8, 0.0f},
    {1064, K::FilmStrip, -1, 327, 30, 3, 8, 0.0f},
    {1065, K::FilmStrip, -1, 344, 30, 3, 8, 0.0f},
}};

}  // namespace

const std::array<PageControl, kPageControlCount>& pageControls() { return kControls; }

int32_t rowOfTag(int32_t tag) {
    for (int32_t i = 0; i < kPageControlCount; ++i)
        if (kControls[i].tag == tag) return i;
    return -1;
}

int32_t rowOfId(int32_t id) {
    for (int32_t i = 0; i < kPageControlCount; ++i)
        if (kControls[i].id == id) return i;
    return -1;
}

}  // namespace corvane::dx
