// Keeps the fixtures library non-empty while it has no fixture of its own.
namespace bo_test_fixtures_anchor {
int anchor = 0;
}
