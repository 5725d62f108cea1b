# Every fuzz target and the libraries it exercises. Included by CMakeLists.txt (libFuzzer
# executables, clang) and by Replay.cmake (plain executables that rerun the kept inputs), each of
# which defines pcr1_fuzz_target(name libraries...) first.

# The service's JSON writer against a standard reader.
pcr1_fuzz_target(fuzz_json_writer pcr1_traceability)
# What the integration log makes of any reply, and the failure reply of any message.
pcr1_fuzz_target(fuzz_log_reply pcr1_traceability)
# What the client keeps of any service text (secrets blotted out, valid, bounded), with any secret.
pcr1_fuzz_target(fuzz_texto_guardado pcr1_traceability)
# Login replies (status and body) and barcode/sequence replies through the service client, with a
# transport that answers from the input, on a small demo plant.
pcr1_fuzz_target(fuzz_service_reply pcr1_traceability pcr1_database)
# Label templates: placeholder substitution and hexadecimal Unicode texts.
pcr1_fuzz_target(fuzz_label_template pcr1_labels)
# The label preview's renderer over any printer-language stream, at the three resolutions.
pcr1_fuzz_target(fuzz_label_render pcr1_labels)
# Hexadecimal UTF-16 texts of the label columns, and their round trip.
pcr1_fuzz_target(fuzz_hex_unicode pcr1_labels)
# Reader packets and typed codes through the station's dispatcher and the ear-tag and RFID
# normalisation, on a small demo plant.
pcr1_fuzz_target(fuzz_codigo_lido pcr1_station)
# Lines of the headless driver, fed to a station on a small demo plant.
pcr1_fuzz_target(fuzz_headless_line pcr1_station)
# Reader streams cut into packets under any framing strings.
pcr1_fuzz_target(fuzz_framer pcr1_peripherals)
# TO_CHAR over numbers, dates and texts, with any mask and NLS parameter text.
pcr1_fuzz_target(fuzz_to_char pcr1_database)
# The host's login text (Windows-1252 "NAME=value" lines) and the code-page conversions.
pcr1_fuzz_target(fuzz_connection_text pcr1_host)
# The numeric edit's text-to-value reading and its fixed and grouped formatting.
pcr1_fuzz_target(fuzz_num_edit pcr1_ui)
# A network printer's answer to the host-status query.
pcr1_fuzz_target(fuzz_host_status pcr1_labels)
