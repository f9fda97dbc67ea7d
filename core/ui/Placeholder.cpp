/*
 * Defines one zero-initialised global integer in its own namespace.
 */
namespace bo_ui_anchor {
int anchor = 0;
}
