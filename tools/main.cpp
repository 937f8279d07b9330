#include "RenderApp.h"

int main(int argc, char** argv) { return corvane::render::runRender(argc, argv, corvane::render::makeEngineEffect); }
