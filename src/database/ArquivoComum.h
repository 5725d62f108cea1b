#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace pcr1::database {

// pcr1.conf: a few dozen lines in practice.
inline constexpr std::size_t kLimiteConfiguracao = std::size_t{1024} * 1024;
// The connection file: a handful of NAME=VALUE lines.
inline constexpr std::size_t kLimiteConexao = std::size_t{64} * 1024;

// Reads a whole settings file (the connection file, pcr1.conf). Only a regular file of at most
// `limite` bytes is read: a device, a FIFO or a folder in its place would hang the station or
// fill its memory. Anything else fails with a message naming the file and what is wrong with it;
// `oque` names the file for the operator ("Arquivo de configuração").
std::string LeArquivoComum(const std::filesystem::path& arquivo, std::size_t limite, const std::string& oque);

} // namespace pcr1::database
