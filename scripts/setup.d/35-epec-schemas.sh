# Sending checks its requests, EPEC lots among them, against Esquemas/epec/ under every manual: a link to the newest
# installed 4.00 package that holds the schemas of the events. A folder put there by hand stays.
link=$runtime/Esquemas/epec
newest=
for package in "$runtime"/Esquemas/vm60/PLS/pl_*/; do
  [[ -f $package/envEvento_v1.00.xsd ]] && newest=vm60/PLS/$(basename "$package")
done
if [[ -n $newest && ( -L $link || ! -e $link ) && $(readlink "$link") != "$newest" ]]; then
  progress "sending checks against the schemas of ${newest##*/}"
  ln -sfn "$newest" "$link"
fi
