// Subsystem 1 sources live beside this file.
namespace bo_core_anchor {
int anchor = 0;
}
