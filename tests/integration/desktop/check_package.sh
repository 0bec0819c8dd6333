#!/usr/bin/env bash
# The Debian package made with CPack from this build folder: its control
# fields name the run-time packages, it holds the installed layout, and its
# desktop entry and metainfo pass the desktop's own validators.
set -euo pipefail
build="$1"
app_id="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$(ls "$work"/out/*.deb)"
echo "package: $(basename "$deb")"

info="$(dpkg-deb --info "$deb")"
depends="$(dpkg-deb --field "$deb" Depends)"
echo "Depends: $depends"
for pkg in adb qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-templates2 \
           qml-module-qtquick-window2 qml-module-qtquick-dialogs qml-module-qtmultimedia \
           qml-module-qt-labs-settings qml-module-qt-labs-folderlistmodel libqt5multimedia5-plugins; do
  grep -Eq "(^|, )$pkg(,|$| )" <<<"$depends" || fail "Depends lacks $pkg"
done
# Linked libraries come from dpkg-shlibdeps, with versions.
for lib in libavcodec59 libqt5quick5 libqt5gui5 libc6; do
  grep -Eq "(^|, )$lib \(>= " <<<"$depends" || fail "Depends lacks $lib with a version"
done
grep -q "Package: varelgroupcontrol" <<<"$info" || fail "package name"

contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
for path in ./usr/bin/VarelGroupControl ./usr/share/varelgroupcontrol/scrcpy-server \
            ./usr/share/varelgroupcontrol/VarelMirror.apk ./usr/share/varelgroupcontrol/zh_CN.qm \
            ./usr/share/varelgroupcontrol/en.qm \
            "./usr/share/applications/$app_id.desktop" "./usr/share/metainfo/$app_id.metainfo.xml" \
            "./usr/share/icons/hicolor/256x256/apps/$app_id.png" \
            ./usr/bin/varelctl ./usr/share/bash-completion/completions/varelctl \
            ./usr/lib/systemd/user/varelgroupcontrol.service; do
  grep -qxF "$path" <<<"$contents" || fail "package lacks $path"
done
# Nothing of the tests or the simulator.
if grep -Eq "phonesim|tst_|fake_adb" <<<"$contents"; then fail "test files in the package"; fi

dpkg-deb --extract "$deb" "$work/root"
file "$work/root/usr/bin/VarelGroupControl" | grep -q "ELF 64-bit" || fail "program is not an executable"
desktop-file-validate "$work/root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
echo "package checks passed"
