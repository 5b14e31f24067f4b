# Settings may come to hold passwords, so only their owner reads them.
chmod 600 "$runtime"/Plugins/*/config.ini

# Where the archives to audit are put.
mkdir -p "$runtime/arquivosbinario"

# The service signs unsigned and converted notes, only in order to validate them. The tax authority accepts no note
# signed with this key.
certificate=$runtime/Certificados/kestrum.pem
if [[ ! -e $certificate ]]; then
  progress "generating the signing certificate"
  mkdir -p "$runtime/Certificados"
  umask 077
  openssl genpkey -quiet -algorithm RSA -pkeyopt rsa_keygen_bits:2048 >"$certificate.new"
  public=$(openssl req -x509 -key "$certificate.new" -subj /CN=Kestrum -days 7300)
  echo "$public" >>"$certificate.new"
  mv "$certificate.new" "$certificate"
fi
