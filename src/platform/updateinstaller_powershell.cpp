/*
 * Supplies the PowerShell form of the update hand-over, filled with every path passed through
 * powerShellQuote. The script stops on the first error and logs it as ERROR with the message.
 * Before extraction, each ZIP entry is resolved under the work folder and must start with that
 * folder's path, compared without regard to case. The program folder is rebuilt beside itself from
 * the old contents plus the new and swapped in by moves; if moving the new folder in fails, the
 * old one is moved back. A plain file is copied next to the target and moved over it.
 */
#include "updateinstaller.h"

namespace platform {

// Doubling the quote character is how a single-quoted PowerShell string holds one, so it's becomes
// 'it''s'; nothing else in such a string is expanded.
QString powerShellQuote(const QString &value)
{
    // PowerShell also ends a single-quoted literal at the typographic single
    // quotes, so each of them is doubled as well.
    QString out;
    // Two extra characters cover the surrounding quotes; each doubled quote grows the string past
    // that.
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : value) {
        out += c;
        if (c == QLatin1Char('\'') || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) ||
            c == QChar(0x201B))
            out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

namespace {

// The same steps as the POSIX form: entries that leave the folder stop the
// install before anything is copied, and the program folder is rebuilt beside
// itself and swapped in, never half-replaced.
const char kScript[] = R"PS(
$ErrorActionPreference = 'Stop'
$tmpd = @TMP@
$log = Join-Path $tmpd 'varel_update_ps.log'
function Log($m) { Add-Content -LiteralPath $log -Value ((Get-Date -Format 'yyyy-MM-ddTHH:mm:ss') + ' ' + $m) }
try {
  Log 'start'
  $procId = @PID@
  $pkg = @PKG@
  $app = @APPDIR@
  $exe = @EXE@
  Log ('pid=' + $procId + ' pkg=' + $pkg + ' app=' + $app + ' exe=' + $exe)
  try { Wait-Process -Id $procId -ErrorAction SilentlyContinue } catch {}
  Start-Sleep -Seconds 1
  $id = [guid]::NewGuid().ToString('N')
  if ($pkg.ToLower().EndsWith('.zip')) {
    Add-Type -AssemblyName System.IO.Compression.FileSystem
    $work = Join-Path $tmpd ('varel_upd_' + $id)
    $root = [System.IO.Path]::GetFullPath($work).TrimEnd('\') + '\'
    $zip = [System.IO.Compression.ZipFile]::OpenRead($pkg)
    try {
      foreach ($e in $zip.Entries) {
        $full = [System.IO.Path]::GetFullPath((Join-Path $work $e.FullName))
        if (-not $full.StartsWith($root, [System.StringComparison]::OrdinalIgnoreCase)) {
          throw ('package entry leaves the folder: ' + $e.FullName)
        }
      }
    } finally { $zip.Dispose() }
    Expand-Archive -LiteralPath $pkg -DestinationPath $work -Force
    $items = @(Get-ChildItem -LiteralPath $work -Force)
    $src = $work
    if ($items.Count -eq 1 -and $items[0].PSIsContainer) { $src = $items[0].FullName }
    Log ('src=' + $src)
    $new = $app.TrimEnd('\') + '.varel_new_' + $id
    $old = $app.TrimEnd('\') + '.varel_old_' + $id
    try {
      New-Item -ItemType Directory -Path $new | Out-Null
      Copy-Item -Path (Join-Path $app '*') -Destination $new -Recurse -Force
      Copy-Item -Path (Join-Path $src '*') -Destination $new -Recurse -Force
      Move-Item -LiteralPath $app -Destination $old
    } catch { Remove-Item -LiteralPath $new -Recurse -Force -ErrorAction SilentlyContinue; throw }
    try { Move-Item -LiteralPath $new -Destination $app }
    catch { Move-Item -LiteralPath $old -Destination $app; throw }
    Remove-Item -LiteralPath $old -Recurse -Force -ErrorAction SilentlyContinue
    Remove-Item -LiteralPath $work -Recurse -Force -ErrorAction SilentlyContinue
  } else {
    $target = Join-Path $app $exe
    $staged = $target + '.varel_new_' + $id
    Copy-Item -LiteralPath $pkg -Destination $staged -Force
    Move-Item -LiteralPath $staged -Destination $target -Force
  }
  Log 'copied'
  Start-Process -FilePath (Join-Path $app $exe) -WorkingDirectory $app
  Log 'restarted'
} catch {
  Log ('ERROR ' + $_.Exception.Message)
}
)PS";

} // namespace

// The pid goes in bare, so $procId gets a number; every other placeholder becomes a single-quoted
// string literal.
QString powerShellInstallerScript(const InstallerParams &params)
{
    return fillInstallerTemplate(QString::fromUtf8(kScript), params, &powerShellQuote);
}

} // namespace platform
