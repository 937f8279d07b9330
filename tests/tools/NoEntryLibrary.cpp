// A loadable library without a VST entry point.
extern "C" int corvaneTestNothing() { return 0; }
