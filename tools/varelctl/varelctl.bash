# bash completion for varelctl
_varelctl()
{
    local cur prev words cword
    _init_completion 2>/dev/null || {
        cur="${COMP_WORDS[COMP_CWORD]}"
        prev="${COMP_WORDS[COMP_CWORD-1]}"
    }
    local commands="devices groups group shell push install screenshot tap swipe key text resolution distribute mirror jobs wait cancel"
    local options="--url --token --json --timeout --no-wait --upload --all --selected --group --state --to --out --help"
    case "$prev" in
        --url|--token|--timeout|--group|--to)
            return ;;
        --out)
            COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --state)
            COMPREPLY=($(compgen -W "connected mirroring starting offline unauthorized unknown" -- "$cur")); return ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    local i command=""
    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            --url|--token|--timeout|--group|--to|--out|--state) ((i++)) ;;
            -*) ;;
            *) command="${COMP_WORDS[i]}"; break ;;
        esac
    done
    if [[ -z "$command" ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    elif [[ "$command" == push || "$command" == install ]]; then
        COMPREPLY=($(compgen -f -- "$cur"))
    elif [[ "$command" == group ]]; then
        COMPREPLY=($(compgen -W "create delete add" -- "$cur"))
    elif [[ "$command" == distribute ]]; then
        COMPREPLY=($(compgen -W "lines paragraphs numbered" -- "$cur") $(compgen -f -- "$cur"))
    elif [[ "$command" == mirror ]]; then
        COMPREPLY=($(compgen -W "start stop" -- "$cur"))
    fi
}
complete -F _varelctl varelctl
