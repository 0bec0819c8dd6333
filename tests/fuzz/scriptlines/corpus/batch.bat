@echo off
rem install and start
set PKG=com.example
adb -s 1234 install "C:\apps\my app.apk"
adb shell am start -n com.example/.Main
adb.exe -d push local.txt /sdcard/local.txt
input tap 100 200
# comment
echo %PKG%
