/*
 * Defines one int, zero at start, with external linkage, so other files can name it.
 */
namespace bo_report_anchor {
int anchor = 0;
}
