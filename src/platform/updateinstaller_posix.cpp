/*
 * Supplies the POSIX form of the update hand-over: a single-quoting function and the sh script
 * template, filled by fillInstallerTemplate with every path passed through posixQuote. The script
 * waits for the pid to exit and checks that the package and program folder exist. For a ZIP, it
 * rejects entries with absolute or .. paths, and extracted links that point outside the extraction
 * folder, before anything is copied; a ZIP holding a single top-level folder is copied from inside
 * that folder. Any other package replaces the program file through a staged copy and one mv.
 */
#include "updateinstaller.h"

namespace platform {

// Single quotes keep every character literal in sh except the single quote itself, which is
// written as '\'', so a'b becomes 'a'\''b'.
QString posixQuote(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

namespace {

// Every step either succeeds or ends the script with "ERROR <why>" in the log
// before the program folder is touched; the folder is rebuilt beside itself
// and swapped in by renames, so a failure never leaves it half-replaced.
const char kScript[] = R"SH(
PID=@PID@
PKG=@PKG@
APPDIR=@APPDIR@
EXE=@EXE@
TMPD=@TMP@
LOG="$TMPD/varel_update_ps.log"
log() { printf '%s %s\n' "$(date +%Y-%m-%dT%H:%M:%S)" "$*" >>"$LOG" 2>/dev/null; }
fail() { log "ERROR $*"; exit 1; }
log "start"
log "pid=$PID pkg=$PKG app=$APPDIR exe=$EXE"
while kill -0 "$PID" 2>/dev/null; do sleep 0.2; done
sleep 1
[ -f "$PKG" ] || fail "package not found: $PKG"
[ -d "$APPDIR" ] || fail "program folder not found: $APPDIR"
ID=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
[ ${#ID} -eq 32 ] || fail "no random name for the work folder"
case "$PKG" in
*.[zZ][iI][pP])
    command -v unzip >/dev/null 2>&1 || fail "unzip is not installed"
    WORK="$TMPD/varel_upd_$ID"
    mkdir "$WORK" || fail "cannot create $WORK"
    trap 'rm -rf "$WORK"' EXIT
    unzip -Z1 "$PKG" >"$WORK/entries" 2>/dev/null || fail "cannot read the package"
    while IFS= read -r entry; do
        path=$(printf '%s' "$entry" | tr '\\' '/')
        case "/$path/" in
        //*|*/../*) fail "package entry leaves the folder: $entry" ;;
        esac
    done <"$WORK/entries"
    unzip -qq -o "$PKG" -d "$WORK/x" || fail "cannot expand the package"
    EX=$(cd "$WORK/x" && pwd -P) || fail "cannot expand the package"
    find "$EX" -type l -exec sh -c '
        for l; do
            r=$(realpath -m -- "$l") || exit 1
            case "$r" in "$0"/*) ;; *) exit 1 ;; esac
        done' "$EX" {} + || fail "package holds a link that leaves the folder"
    SRC="$EX"
    set -- "$EX"/* "$EX"/.[!.]* "$EX"/..?*
    n=0; only=""
    for f; do [ -e "$f" ] || [ -L "$f" ] || continue; n=$((n + 1)); only="$f"; done
    if [ "$n" -eq 1 ] && [ -d "$only" ] && [ ! -L "$only" ]; then SRC="$only"; fi
    log "src=$SRC"
    NEW="$APPDIR.varel_new_$ID"
    OLD="$APPDIR.varel_old_$ID"
    mkdir "$NEW" || fail "cannot create $NEW"
    if ! cp -R -P -p "$APPDIR/." "$NEW/" || ! cp -R -P -p "$SRC/." "$NEW/"; then
        rm -rf "$NEW"; fail "cannot copy the new files"
    fi
    mv "$APPDIR" "$OLD" || { rm -rf "$NEW"; fail "cannot move the old program folder aside"; }
    if ! mv "$NEW" "$APPDIR"; then
        mv "$OLD" "$APPDIR"; rm -rf "$NEW"; fail "cannot move the new program folder in"
    fi
    rm -rf "$OLD"
    ;;
*)
    NEWEXE="$APPDIR/.$EXE.varel_new_$ID"
    cp "$PKG" "$NEWEXE" || { rm -f "$NEWEXE"; fail "cannot copy the package"; }
    chmod 755 "$NEWEXE" || { rm -f "$NEWEXE"; fail "cannot make the program executable"; }
    mv -f "$NEWEXE" "$APPDIR/$EXE" || { rm -f "$NEWEXE"; fail "cannot replace the program"; }
    ;;
esac
log "copied"
cd "$APPDIR" || fail "cannot enter $APPDIR"
nohup "./$EXE" </dev/null >/dev/null 2>&1 &
log "restarted"
)SH";

} // namespace

// Each placeholder sits where the script expects one shell word, as in PKG=@PKG@, so a quoted
// value becomes exactly that assignment's value.
QString posixInstallerScript(const InstallerParams &params)
{
    return fillInstallerTemplate(QString::fromUtf8(kScript), params, &posixQuote);
}

} // namespace platform
