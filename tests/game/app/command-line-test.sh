#!/bin/sh
# Runs the game executable with good and bad command lines and checks the exit codes and messages.
game="$1"
failed=0

expect() { # CODE PATTERN ARGS...: the run exits with CODE and its output contains PATTERN
    code="$1" pattern="$2"
    shift 2
    output=$("$game" "$@" 2>&1)
    status=$?
    if [ "$status" != "$code" ]; then
        echo "FAIL: moltrix $* exited $status, not $code: $output"
        failed=1
    elif ! printf '%s' "$output" | grep -qF -- "$pattern"; then
        echo "FAIL: moltrix $* did not say '$pattern': $output"
        failed=1
    fi
}

expect 0 "Usage: moltrix" --help
expect 0 "moltrix 2." --version
expect 2 "moltrix: unknown option --bogus" --bogus
expect 2 "Try 'moltrix --help'" --bogus
expect 2 "option --data needs a value" --data
expect 2 "is not a folder" --data /nonexistent/moltrix-data
expect 2 "cannot be given together" --windowed --fullscreen
expect 0 "--replay FILE" --help
expect 2 "--headless needs --replay FILE" --headless
expect 2 "option --replay needs a value" --replay
expect 2 "is refused" --replay /nonexistent/moltrix.mrp --headless
# A run that cannot load its data ends with a failure, not as a game the player closed.
empty=$(mktemp -d)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
expect 1 "FATAL ERROR" --data "$empty"
rmdir "$empty"
exit $failed
