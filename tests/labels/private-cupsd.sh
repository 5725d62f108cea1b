#!/bin/sh
# Starts a private print service with a capture queue as the default printer, for the label
# test that prints through it. Needs root (the service drops to the "lp" user). Prints the
# environment the test needs; stop the service with: kill "$(cat DIR/run/cupsd.pid)".
#   eval "$(tests/labels/private-cupsd.sh /tmp/pcr1-cups)"
set -e
D=${1:-/tmp/pcr1-cups}
rm -rf "$D"
mkdir -p "$D/conf" "$D/spool" "$D/log" "$D/cache" "$D/run" "$D/ppd" "$D/filter"
# A raw queue with a file device writes nothing: the queue needs a driver whose filter copies.
printf '#!/bin/sh\nif [ -n "$6" ]; then cat "$6"; else cat; fi\n' >"$D/filter/passthru"
cat >"$D/ppd/capture.ppd" <<PPD
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTURE.PPD"
*Manufacturer: "Test"
*Product: "(Capture)"
*ModelName: "Capture"
*ShortNickName: "Capture"
*NickName: "Capture"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "text/plain 0 $D/filter/passthru"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD
cat >"$D/conf/cupsd.conf" <<CONF
Listen $D/run/cups.sock
LogLevel warn
<Location />
Order allow,deny
Allow all
</Location>
CONF
cat >"$D/conf/cups-files.conf" <<CONF
FileDevice Yes
RequestRoot $D/spool
CacheDir $D/cache
StateDir $D/run
ErrorLog $D/log/error_log
AccessLog $D/log/access_log
PageLog $D/log/page_log
ServerRoot $D/conf
User lp
Group lp
CONF
chmod -R a+rwX "$D"
chmod 755 "$D/filter" "$D/filter/passthru"
cupsd -f -c "$D/conf/cupsd.conf" -s "$D/conf/cups-files.conf" >"$D/log/out" 2>&1 &
echo $! >"$D/run/cupsd.pid"
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -S "$D/run/cups.sock" ] && break; sleep 0.2; done
export CUPS_SERVER="$D/run/cups.sock"
lpadmin -p capture -E -v "file:$D/capture.out" -P "$D/ppd/capture.ppd" 2>/dev/null
lpadmin -d capture
echo "export CUPS_SERVER='$D/run/cups.sock' PCR1_TEST_CUPS_CAPTURE='$D/capture.out'"
