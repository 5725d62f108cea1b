#pragma once

#include <string>
#include <vector>

namespace pcr1::database {

// Bookkeeping writes (an integration-log row, a layout-use stamp) that fail after the work they
// record is done must neither undo that work nor vanish without a word: each failure is written
// at once to the process's error output and kept until the station shows it.
void AnotaEscritaPerdida(const std::string& mensagem);

// The failures noted since the last call, oldest first; the list is emptied.
std::vector<std::string> EscritasPerdidas();

} // namespace pcr1::database
