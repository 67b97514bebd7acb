# shellcheck shell=bash
# Shared by the packaging tests. Sourced, not run.
#
# Environment (set by CMakeLists.txt): BUILD_DIR (the build tree), SOURCE_DIR, VERSION (the
# project version), UDEV_DIR (where the rule's rules.d is installed), COMPLETION_DIR (bash
# completion's folder, relative to the prefix or absolute), DEB_DIR (where the .deb is made),
# KORVANEL (the built program), SETTINGS_KEYS (prints the keys of the settings file),
# LAUNCHER_LIST (prints --list for made-up devices: PrintLauncherList.cpp).

set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Every file korvanel installs, as "MODE PATH", for the install prefix $1; with "deb" as $2,
# the package's (Debian's changelog and copyright file in place of LICENSE).
manifest() {
    local prefix=$1 completions=$COMPLETION_DIR
    [[ $completions == /* ]] || completions=$prefix/$completions
    cat <<EOF
755 $prefix/bin/korvanel
755 $prefix/libexec/korvanel/korvanel-window
755 $prefix/libexec/korvanel/korvanel-watch
644 $prefix/share/applications/korvanel.desktop
644 $prefix/share/icons/hicolor/scalable/apps/korvanel.svg
644 $prefix/share/man/man1/korvanel.1.gz
644 $prefix/share/metainfo/io.github.korvanel.korvanel.metainfo.xml
644 $prefix/share/dbus-1/interfaces/io.github.korvanel.Korvanel1.xml
644 $prefix/share/dbus-1/services/io.github.korvanel.Korvanel1.service
644 $prefix/lib/systemd/user/korvanel.service
644 $prefix/lib/systemd/user/korvanel-watch.service
644 $completions/korvanel
644 $prefix/share/doc/korvanel/README.md
644 $prefix/share/doc/korvanel/CHANGELOG.md
644 $UDEV_DIR/rules.d/70-korvanel.rules
EOF
    if [ "${2:-}" = deb ]; then
        echo "644 $prefix/share/doc/korvanel/changelog.gz"
        echo "644 $prefix/share/doc/korvanel/copyright"
    else
        echo "644 $prefix/share/doc/korvanel/LICENSE"
    fi
}

# expect_tree ROOT PREFIX [deb]: the files under ROOT are the manifest's, no more, with its
# modes.
expect_tree() {
    local root=$1 prefix=$2 expected actual
    expected=$(manifest "$prefix" "${3:-}" | sort -k2)
    actual=$(cd "$root" && find . -type f -printf '%m /%P\n' | sort -k2)
    [ "$expected" = "$actual" ] || fail "installed files differ from the manifest:
$(diff <(echo "$expected") <(echo "$actual"))"
}

# udev reads rules from these folders only; a rule anywhere else does nothing.
expect_rule_dir_read_by_udev() {
    case $UDEV_DIR/rules.d in
    /etc/udev/rules.d | /run/udev/rules.d | /lib/udev/rules.d | /usr/lib/udev/rules.d) ;;
    *) fail "the rule goes to $UDEV_DIR/rules.d, where udev does not look" ;;
    esac
}

# What korvanel prints for bad arguments, and its exit codes: "CODE|STDERR|ARGUMENTS", a
# line end in STDERR written \n.
run_cases() {
    cat <<'EOF'
10|korvanel: First parameter (duraction in milliseconds) needs to be numeric!\nkorvanel: "abc" is no duration in milliseconds|abc up
10|korvanel: Only the following commands are accepted: left right up down fire slow\nkorvanel: "lft" is not a command word; did you mean left?|100 up lft
10|korvanel: unknown option "--lsit"; did you mean --list? (korvanel --help lists them)|--lsit
0||100
EOF
}

# expect_runs KORVANEL: each case of run_cases, with no display, as a script or cron would.
expect_runs() {
    local korvanel=$1 code text args status err
    err=$(mktemp)
    while IFS='|' read -r code text args; do
        status=0
        # shellcheck disable=SC2086 # the arguments are words
        timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
            "$korvanel" $args 2>"$err" >/dev/null || status=$?
        [ "$status" = "$code" ] || fail "korvanel $args: exit $status, expected $code ($(cat "$err"))"
        if [ -n "$text" ]; then
            [ "$(cat "$err")" = "$(printf '%b' "$text")" ] ||
                fail "korvanel $args: stderr is '$(cat "$err")'"
        fi
    done < <(run_cases)
    rm -f "$err"
}

# manual_text PAGE: the gzip-compressed manual page PAGE as a reader sees it, with one long
# line per paragraph and no overstriking, so texts can be searched whole.
manual_text() {
    zcat "$1" | groff -man -Tascii -P-c -rLL=400n 2>/dev/null | sed 's/.\x08//g'
}

# expect_documents ROOT PREFIX: the desktop entry, icon, manual page and changelog as
# installed under ROOT are sound and fit the program.
expect_documents() {
    local root=$1 prefix=$2
    local share=$root$prefix/share
    local entry=$share/applications/korvanel.desktop
    local out

    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate has remarks: $out"
    local exec icon
    exec=$(sed -n 's/^Exec=//p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$root$prefix/bin/$exec" ] || fail "Exec=$exec is not the installed binary"
    [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon has no SVG"

    [ "$(xmllint --xpath 'name(/*)' "$share/icons/hicolor/scalable/apps/korvanel.svg")" = svg ] ||
        fail "the icon is not an SVG document"

    local page=$share/man/man1/korvanel.1.gz
    gzip -t "$page" 2>/dev/null || fail "the manual page is not gzip-compressed"
    out=$(zcat "$page" | groff -man -Tascii -ww -z 2>&1)
    [ -z "$out" ] || fail "groff warns about the manual page: $out"
    local text
    text=$(manual_text "$page")
    local want code line
    for want in "korvanel $VERSION" "$UDEV_DIR/rules.d/70-korvanel.rules" "QT_QPA_PLATFORM"; do
        grep -qF -- "$want" <<<"$text" || fail "the manual page lacks '$want'"
    done
    local line piece
    while IFS='|' read -r code line _; do
        while IFS= read -r piece; do
            grep -qF -- "$piece" <<<"$text" || fail "the manual page lacks '$piece'"
        done < <(printf '%b\n' "$line")
        grep -qE "^ +$code\b" <<<"$text" || fail "the manual page lacks exit status $code"
    done < <(run_cases)
    grep -qF "korvanel/korvanel.conf" <<<"$text" || fail "the manual page lacks the settings file"

    # Every status the program can end with is explained in the manual page and the README.
    local statuses status explained
    statuses=$(sed -n 's/^inline constexpr int Exit[A-Za-z]* = \([0-9]*\);.*/\1/p' \
        "$SOURCE_DIR/control/ExitStatus.h")
    [ "$(wc -w <<<"$statuses")" -gt 5 ] || fail "no exit statuses found in control/ExitStatus.h"
    explained=$(sed -n '/^EXIT STATUS$/,/^[A-Z][A-Z ]*$/p' <<<"$text")
    for status in $statuses; do
        grep -qE "^ +$status\b" <<<"$explained" ||
            fail "the manual page's EXIT STATUS lacks $status"
        grep -q "^| $status |" "$share/doc/korvanel/README.md" ||
            fail "the README's exit status table lacks $status"
    done

    grep -q "^## \[$VERSION\]" "$share/doc/korvanel/CHANGELOG.md" ||
        fail "CHANGELOG.md has no entry for $VERSION"

    expect_metainfo "$share/metainfo/io.github.korvanel.korvanel.metainfo.xml" "$share/applications"
}

# entry_value FILE KEY: the value of KEY= in the D-Bus service file or unit FILE, which has
# exactly one such line.
entry_value() {
    local values
    values=$(sed -n "s/^$2=//p" "$1")
    [ "$(wc -l <<<"$values")" = 1 ] && [ -n "$values" ] || fail "$1 has not one $2= line: '$values'"
    echo "$values"
}

# expect_named_paths ROOT PREFIX: every path that the D-Bus service file, the user unit, the
# manual page, the desktop entry and the metainfo installed under ROOT name is installed
# there too, and so is the korvanel-window korvanel looks for when none is beside it. Both
# ways of starting the service run the installed binary.
expect_named_paths() {
    local root=$1 prefix=$2
    local binary=$prefix/bin/korvanel share=$root$prefix/share
    local service=$share/dbus-1/services/io.github.korvanel.Korvanel1.service
    local unit_dir=$root$prefix/lib/systemd/user
    local unit=$unit_dir/korvanel.service
    local file words where command
    for file in "$service" "$unit"; do
        [ -f "$file" ] || fail "${file#"$root"} is not installed"
    done
    [ -x "$root$binary" ] || fail "$binary is not installed"
    while IFS='|' read -r where file command; do
        command=$(entry_value "$file" "$command")
        read -r -a words <<<"$command"
        [ "${words[0]}" = "$binary" ] || fail "$where runs '${words[0]}', installed is $binary"
        [ "${words[1]:-}" = --service ] || fail "$where does not run korvanel --service: '$command'"
    done <<EOF_STARTS
Exec= of the D-Bus service file|$service|Exec
ExecStart= of the user unit|$unit|ExecStart
EOF_STARTS
    # D-Bus hands the start to the unit it names, which must wait for the same name.
    local activated
    activated=$(entry_value "$service" SystemdService)
    [ -f "$unit_dir/$activated" ] || fail "the D-Bus service file starts $activated, not installed"
    [ "$(entry_value "$unit" BusName)" = "$(entry_value "$service" Name)" ] ||
        fail "the unit waits for $(entry_value "$unit" BusName), the service file is for $(entry_value "$service" Name)"

    # Absolute paths into the folders a package installs to, in the texts as a reader sees
    # them (the manual page rendered); not /dev, /proc, the bus's object paths, </tags> or
    # $XDG_RUNTIME_DIR/... (a path counts where no name runs into its first slash). A path the
    # manual page hyphenates at a line's end is cut, and so not found.
    local window=$prefix/libexec/korvanel/korvanel-window paths path
    paths=$({
        cat "$service" "$unit" "$share/applications/korvanel.desktop" \
            "$share/metainfo/io.github.korvanel.korvanel.metainfo.xml"
        manual_text "$share/man/man1/korvanel.1.gz"
    } | grep -oE '(^|[^[:alnum:]_.$~}/<-])(/[[:alnum:]_.+@-]+)+' | sed -E 's,^[^/],,; s,[.]+$,,' |
        grep -E '^/(usr|etc|lib|lib64|libexec|bin|sbin|opt|var|srv)(/|$)' | sort -u)
    grep -qxF "$window" <<<"$paths" ||
        fail "the manual page does not name $window; the files name: $paths"
    while read -r path; do
        [ -e "$root$path" ] || fail "$path is named in the installed files but not installed"
    done <<<"$paths"

    # korvanel alone, with no korvanel-window beside it or in a libexec beside its bin: the
    # path it says it could not start is where it looks last, the libexec it was built for.
    if [ -e "$window" ]; then
        echo "note: $window is on this machine, so korvanel alone would start it: look-up not checked"
    else
        local alone said status=0
        alone=$(mktemp -d)
        cp "$root$binary" "$alone/korvanel"
        said=$(timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
            "$alone/korvanel" 2>&1 >/dev/null) || status=$?
        rm -rf "$alone"
        [ $status = 11 ] || fail "korvanel without its window: exit $status, expected 11 ($said)"
        [ "$said" = "korvanel: cannot start the window ($window): No such file or directory" ] ||
            fail "korvanel without its window said: $said"
        [ -x "$root$window" ] || fail "korvanel looks for $window, which is not installed"
    fi
    echo "ok: the $(wc -l <<<"$paths") paths named by the installed files are installed; both service starts run $binary"
}

# expect_metainfo FILE APPLICATIONS: the AppStream metainfo is valid with no remark at all,
# launches a desktop entry in the folder APPLICATIONS, names the launcher the udev rule
# matches, and releases this version on the day CHANGELOG.md gives.
expect_metainfo() {
    local file=$1 applications=$2 out
    out=$(appstreamcli validate --no-net --pedantic "$file" 2>&1) ||
        fail "appstreamcli validate: $out"
    ! grep -q '^[EWIP]:' <<<"$out" || fail "appstreamcli validate has remarks: $out"
    value() { xmllint --xpath "string($1)" "$file"; }

    local desktop
    desktop=$(value '/component/launchable[@type="desktop-id"]')
    [ -f "$applications/$desktop" ] || fail "the metainfo launches '$desktop', which is not installed"

    # The rule matches the HID parent "BUS:VENDOR:PRODUCT.INSTANCE"; USB ids are upper case.
    local vendor product
    read -r vendor product < <(sed -n \
        's/.*KERNELS=="\*:\([0-9A-Fa-f]\{4\}\):\([0-9A-Fa-f]\{4\}\)\.\*".*/\1 \2/p' \
        "$SOURCE_DIR/packaging/udev/70-korvanel.rules") || true
    [ -n "${product:-}" ] || fail "no vendor and product ids found in the udev rule"
    local modalias
    modalias=$(value '/component/provides/modalias')
    [ "$modalias" = "usb:v${vendor^^}p${product^^}d*" ] ||
        fail "the metainfo provides modalias '$modalias', the rule matches $vendor:$product"

    local day
    day=$(sed -n "s/^## \[$VERSION\] - \([0-9-]*\)$/\1/p" "$SOURCE_DIR/CHANGELOG.md")
    [ "$(value '/component/releases/release[1]/@version')" = "$VERSION" ] ||
        fail "the metainfo's latest release is not $VERSION"
    [ "$(value '/component/releases/release[1]/@date')" = "$day" ] ||
        fail "the metainfo dates $VERSION '$(value '/component/releases/release[1]/@date')', CHANGELOG.md '$day'"
}
