// Shared pieces of the test suite live in this folder; this file anchors the library.
namespace pcr1::testsupport {}
